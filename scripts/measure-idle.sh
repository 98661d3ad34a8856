#!/usr/bin/env bash
# Measures the real game where a player meets its speed, under Xvfb on a 1920 x 1080 screen, each
# run started as a first start leaves it (default settings in a fresh per-user folder, on a copy
# of data/; full screen, the 1024 x 768 picture fitted, the default software drawing):
#
#   - start-up: exec to the first board drawn (the "First Board Time" line) and the processor time
#     used by then, medians of warm runs, headless and under Xvfb;
#   - every level of data/levels.xml, and the main menu of a first start (the name dialog over
#     it): the processor time (utime + stime of every thread, from /proc) left untouched, then with
#     the window unmapped, then busy (the pointer moving and clicking over the play area).
#
# A level is started from the developer's level list (-developer): its row is found from its
# place in data/levels.xml, and the level the game then reports started ("LevelStart" in the
# profile's statistics.xml) must be that level, or the level is reported as missed.
#
#   scripts/measure-idle.sh [game executable]   (default build/release/app/quendal)
#
# Measure an optimised build with SDL2 (Release or RelWithDebInfo), never a sanitizer build; pin
# it with TASKSET="taskset -c N" to compare runs. RUNS sets the start-up runs (default 10),
# IDLE_SECONDS the length of each measurement (default 10), LEVELS a regular expression that
# picks the levels measured (default all), XVFB_DISPLAY the X display started (default :98).
# Needs Xvfb, xdotool and python3. Prints the load average at the start and at the end: figures
# taken on a loaded machine are higher.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$(realpath "${1:-$root/build/release/app/quendal}")
runs=${RUNS:-10}
seconds=${IDLE_SECONDS:-10}
display=${XVFB_DISPLAY:-:98}
levels_filter=${LEVELS:-.}
taskset_cmd=${TASKSET:-}
for tool in Xvfb xdotool python3; do
  command -v "$tool" > /dev/null || { echo "measure-idle: $tool is missing" >&2; exit 1; }
done
[ -x "$game" ] || { echo "measure-idle: no game at $game" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
game_pid=""
stop_game() {
  if [ -n "$game_pid" ]; then
    # A game closed within its first hour shows its exit screen first: killed, not asked.
    kill -9 "$game_pid" 2> /dev/null || true
    wait "$game_pid" 2> /dev/null || true
    game_pid=""
  fi
}
cleanup() {
  stop_game
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=SCRIPTDIR/../tests/support/game_data.sh
source "$root/tests/support/game_data.sh"
copy_game_data "$root/data" "$work/data"

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do DISPLAY=$display xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

# A per-user folder without settings: each run starts with the defaults.
fresh_home() { rm -rf "$work/home" "$work/data/quendal.log" && mkdir -p "$work/home"; }
game_env=(HOME="$work/home" XDG_DATA_HOME="$work/home" SDL_AUDIODRIVER=dummy)

# The milliseconds from exec to the "First Board Time" line on the game's error output, for
# one run, and the processor time the process had used by then.
startup_once() {
  (cd "$work/data" && env -u DISPLAY -u QUENDAL_HEADLESS "${game_env[@]}" "$@" python3 -c '
import os, subprocess, sys, threading, time
start = time.monotonic()
game = subprocess.Popen(sys.argv[1:], stderr=subprocess.PIPE, stdout=subprocess.DEVNULL)
watchdog = threading.Timer(60, game.kill)  # a game that never shows its first board
watchdog.daemon = True
watchdog.start()
for line in game.stderr:
    if line.startswith(b"First Board Time"):
        wall = round((time.monotonic() - start) * 1000)
        fields = open(f"/proc/{game.pid}/stat").read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])  # utime + stime
        print(wall, round(ticks * 1000 / os.sysconf("SC_CLK_TCK")))
        break
game.kill()
game.wait()
' $taskset_cmd "$game")
}

startup_median() {
  local label=$1
  shift
  fresh_home
  startup_once "$@" > /dev/null  # a warm-up run fills the caches (and the per-user sound cache)
  local times=()
  for _ in $(seq "$runs"); do
    fresh_home
    times+=("$(startup_once "$@")")
  done
  # Wall time and the process's processor time by then (every thread), each its own median.
  median() { sort -n | awk '{ t[NR] = $1 } END { printf "%d %d %d\n", NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2, t[1], t[NR] }'; }
  read -r wall wall_min wall_max < <(printf '%s\n' "${times[@]}" | cut -d' ' -f1 | median)
  read -r cpu cpu_min cpu_max < <(printf '%s\n' "${times[@]}" | cut -d' ' -f2 | median)
  printf 'start-up %-9s median %d ms (%d..%d), processor time %d ms (%d..%d), %d runs; goal: at most 300 ms\n' \
    "$label" "$wall" "$wall_min" "$wall_max" "$cpu" "$cpu_min" "$cpu_max" "$runs"
}

startup_median headless QUENDAL_HEADLESS=1
startup_median xvfb DISPLAY="$display"

# Processor time of the game over the given seconds, in per cent of one core.
cpu_percent() {
  local ticks before after
  ticks=$(getconf CLK_TCK)
  before=$(awk '{ print $14 + $15 }' "/proc/$game_pid/stat" 2> /dev/null) || { echo "-"; return; }
  sleep "$1"
  after=$(awk '{ print $14 + $15 }' "/proc/$game_pid/stat" 2> /dev/null || echo "$before")
  awk -v a="$before" -v b="$after" -v t="$ticks" -v s="$1" 'BEGIN { printf "%.1f", (b - a) * 100 / t / s }'
}

# Starts the game in a fresh per-user folder with the given switches and waits for its first board.
start_game() {
  fresh_home
  (cd "$work/data" && exec env -u QUENDAL_HEADLESS "${game_env[@]}" DISPLAY="$display" $taskset_cmd "$game" "$@" \
    > "$work/game.log" 2>&1) &
  game_pid=$!
  for _ in $(seq 200); do
    grep -q "First Board Time" "$work/game.log" 2> /dev/null && break
    sleep 0.1
  done
  window=$(DISPLAY=$display timeout 30 xdotool search --sync --pid "$game_pid" 2> /dev/null | head -1 || true)
  [ -n "$window" ] && window_geometry
  sleep 1
}

# The window's place on the screen and the factor from the game's 1024 x 768 to screen pixels
# (the picture fitted into the window, bars beside it).
screen_x() { awk -v x="$1" -v w="$win_w" -v h="$win_h" 'BEGIN { s = h / 768; if (w / 1024 < s) s = w / 1024;
  printf "%d", (w - 1024 * s) / 2 + x * s }'; }
screen_y() { awk -v y="$1" -v w="$win_w" -v h="$win_h" 'BEGIN { s = h / 768; if (w / 1024 < s) s = w / 1024;
  printf "%d", (h - 768 * s) / 2 + y * s }'; }
window_geometry() {
  eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
  win_w=$WIDTH
  win_h=$HEIGHT
}

# The level the game last reported started, from the profile's statistics.
last_level_started() {
  { grep -ho 'LevelStart [^>]*name="[^"]*"' "$work"/home/*/*/profiles/statistics.xml 2> /dev/null || true; } | tail -1 |
    sed 's/.*name="\([^"]*\)"/\1/' | python3 -c 'import html, sys; print(html.unescape(sys.stdin.read().strip()))'
}

# Untouched, unmapped and busy figures of the game now shown, as one table row.
# A level that ends the game by itself (the exit screen) gets a row that says so.
measure_shown() {
  local label=$1 idle hidden busy
  sleep 5
  idle=$(cpu_percent "$seconds")
  DISPLAY=$display xdotool windowunmap "$window" 2> /dev/null || true
  sleep 2
  hidden=$(cpu_percent "$seconds")
  DISPLAY=$display xdotool windowmap "$window" 2> /dev/null || true
  sleep 2
  # Busy: the pointer moves and clicks over the play area as a player's does, ten times a second.
  (for i in $(seq $((seconds * 10))); do
     DISPLAY=$display xdotool mousemove "$(screen_x $((200 + (i * 37) % 600)))" "$(screen_y $((150 + (i * 53) % 450)))"
     [ $((i % 5)) -eq 0 ] && DISPLAY=$display xdotool click 1
     sleep 0.1
   done) > /dev/null 2>&1 &
  local mover=$!
  busy=$(cpu_percent "$seconds")
  wait "$mover" 2> /dev/null || true
  if ! kill -0 "$game_pid" 2> /dev/null; then
    printf '%-32s ended: the game closed by itself during the measurement\n' "$label"
    return
  fi
  printf '%-32s %7s %9s %7s   %s\n' "$label" "$idle" "$hidden" "$busy" \
    "$(awk -v i="$idle" -v h="$hidden" -v b="$busy" 'BEGIN { print (i <= 15 && h <= 2 && b <= 50) ? "ok" : "above a goal" }')"
}

echo
echo "processor time in per cent of one core over ${seconds} s each (goals: untouched <= 15, unmapped <= 2, busy <= 50)"
printf '%-32s %7s %9s %7s\n' "level" "idle" "unmapped" "busy"

# The main menu as a first start shows it: the splash, then the menu with the name dialog over it.
if echo "Main Menu (first start)" | grep -Eq -- "$levels_filter"; then
  start_game
  # The menu is no level of the statistics: its board's build is in the product log.
  for _ in $(seq 150); do
    grep -q "MainMenu: loading credits" "$work/data/quendal.log" 2> /dev/null && break
    sleep 0.1
  done
  if [ -n "$window" ] && grep -q "MainMenu: loading credits" "$work/data/quendal.log" 2> /dev/null; then
    measure_shown "Main Menu (first start)"
  else
    printf '%-32s missed: no main menu in the product log\n' "Main Menu (first start)"
  fi
  stop_game
fi

# Every level from the developer's level list. The list (menus/dialogs/menu_board.cpp) stands at
# logical y 15 and is as wide as its longest name, centred; its rows (framework/widgets/
# list_widget.cpp) begin 4 pixels in and are as tall as the list's font (13 pixels), one per level
# of data/levels.xml in file order.
kRowTop=19
kRowHeight=13
index=0
while IFS= read -r level; do
  row=$index
  index=$((index + 1))
  echo "$level" | grep -Eq -- "$levels_filter" || continue
  start_game -developer
  started=""
  # A click the list did not take (the game still busy with its first frames) is made again.
  for attempt in 1 2; do
    [ -n "$window" ] || break
    DISPLAY=$display xdotool mousemove --sync "$(screen_x 512)" "$(screen_y $((kRowTop + kRowHeight * row + kRowHeight / 2)))" click 1
    for _ in $(seq 80); do
      started=$(last_level_started)
      [ -n "$started" ] && break 2
      sleep 0.1
    done
  done
  if [ -z "$window" ]; then
    printf '%-32s missed: no game window\n' "$level"
  elif [ "$started" = "$level" ]; then
    measure_shown "$level"
  else
    printf '%-32s missed: the game reports "%s"\n' "$level" "${started:-no level}"
  fi
  stop_game
done < <(python3 -c '
import re, sys, html
text = re.sub(r"<!--.*?-->", "", open(sys.argv[1], encoding="utf-8").read(), flags=re.S)
for name in re.findall(r"<Level\s[^>]*?\bname=\"([^\"]*)\"", text):
    print(html.unescape(name))
' "$work/data/levels.xml")
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
