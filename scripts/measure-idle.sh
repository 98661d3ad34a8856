#!/usr/bin/env bash
# Measures the real game where a player meets its speed: the start-up time (exec to the first
# board drawn, the "First Board Time" line; median of warm runs, headless and under Xvfb) and
# the processor time of a still game (utime + stime from /proc) sitting untouched in "Sample
# Hall" under Xvfb, then with its window unmapped. Each run starts with default settings in a
# fresh per-user folder, on a copy of data/. Needs Xvfb, xdotool and python3.
#
#   scripts/measure-idle.sh [game executable]   (default build/release/app/quendal)
#
# Measure an optimised build (Release or RelWithDebInfo), never a sanitizer build. RUNS sets
# the start-up runs (default 10), IDLE_SECONDS the idle measurements (default 20), XVFB_DISPLAY
# the X display started for the runs (default :99).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$(realpath "${1:-$root/build/release/app/quendal}")
runs=${RUNS:-10}
seconds=${IDLE_SECONDS:-20}
display=${XVFB_DISPLAY:-:99}
for tool in Xvfb xdotool python3; do
  command -v "$tool" > /dev/null || { echo "measure-idle: $tool is missing" >&2; exit 1; }
done
[ -x "$game" ] || { echo "measure-idle: no game at $game" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
game_pid=""
cleanup() {
  if [ -n "$game_pid" ] && kill "$game_pid" 2> /dev/null; then
    for _ in $(seq 50); do kill -0 "$game_pid" 2> /dev/null || break; sleep 0.1; done
    kill -9 "$game_pid" 2> /dev/null || true
  fi
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp -a "$root/data" "$work/data"

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
sleep 1

# A per-user folder without settings: each series of runs starts with the defaults.
fresh_home() { rm -rf "$work/home" && mkdir -p "$work/home"; }
game_env=(HOME="$work/home" XDG_DATA_HOME="$work/home" SDL_AUDIODRIVER=dummy)

# The milliseconds from exec to the "First Board Time" line on the game's error output, for
# one run; the game is stopped right after.
startup_once() {
  (cd "$work/data" && env -u DISPLAY -u QUENDAL_HEADLESS "${game_env[@]}" "$@" python3 -c '
import subprocess, sys, threading, time
start = time.monotonic()
game = subprocess.Popen(sys.argv[1:], stderr=subprocess.PIPE, stdout=subprocess.DEVNULL)
watchdog = threading.Timer(60, game.kill)  # a game that never shows its first board
watchdog.daemon = True
watchdog.start()
for line in game.stderr:
    if line.startswith(b"First Board Time"):
        print(round((time.monotonic() - start) * 1000))
        break
game.terminate()
game.wait()
' "$game")
}

startup_median() {
  local label=$1
  shift
  fresh_home
  startup_once "$@" > /dev/null  # a warm-up run fills the caches (and the per-user sound cache)
  local times=()
  for _ in $(seq "$runs"); do times+=("$(startup_once "$@")"); done
  printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" '
    { t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2;
      printf "start-up %-9s median %d ms (min %d, max %d, %d runs)\n", label, m, t[1], t[NR], NR }'
}

startup_median headless QUENDAL_HEADLESS=1
startup_median xvfb DISPLAY="$display"

# Processor time of the game over the given seconds, in per cent of one core.
cpu_percent() {
  local ticks
  ticks=$(getconf CLK_TCK)
  local before after
  before=$(awk '{ print $14 + $15 }' "/proc/$game_pid/stat")
  sleep "$1"
  after=$(awk '{ print $14 + $15 }' "/proc/$game_pid/stat")
  awk -v a="$before" -v b="$after" -v t="$ticks" -v s="$1" 'BEGIN { printf "%.1f", (b - a) * 100 / t / s }'
}

# The level list of developer mode leads to "Sample Hall" (its third row); the game shows
# 1024 x 768 fitted into the 1920 x 1080 screen, so row y = 60 + 2 x 20 + 10 is screen
# y = 110 x 1080 / 768, x = 100 logical = 240 + 100 x 1.40625.
fresh_home
(cd "$work/data" && exec env -u QUENDAL_HEADLESS "${game_env[@]}" DISPLAY="$display" "$game" -developer \
  > "$work/game.log" 2>&1) &
game_pid=$!
for _ in $(seq 100); do
  grep -q "First Board Time" "$work/game.log" 2> /dev/null && break
  sleep 0.1
done
sleep 1
DISPLAY=$display xdotool mousemove 380 155 click 1
sleep 5
echo "idle in Sample Hall under Xvfb: $(cpu_percent "$seconds") % of a core over $seconds s"
window=$(DISPLAY=$display xdotool search --pid "$game_pid" | head -1)
DISPLAY=$display xdotool windowunmap "$window"
sleep 2
echo "idle with the window unmapped: $(cpu_percent "$seconds") % of a core over $seconds s"
