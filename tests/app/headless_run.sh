#!/usr/bin/env bash
# Runs the real executable without a display, as a new user or CI meets it:
# - headless, asked for or because no display opens (SDL's offscreen and dummy drivers count as
#   none); a SIGINT ends the run like a window close and the settings are saved, but the window
#   and screen-mode settings are left as they were;
# - started in a folder, it reads ("main.pak") and writes (its logs) there;
# - an unknown switch ends it at once with a non-zero code and one line on standard error;
# - a recorded demo replays in a second process to the same end; "-play" without a file fails.
set -euo pipefail
exe=$1
pak_builder=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data
unset DISPLAY WAYLAND_DISPLAY QUENDAL_HEADLESS SDL_VIDEODRIVER
settings=$work/data/Quendal/Quendal/settings.ini
fail() { echo "$1"; shift; for f in "$@"; do echo "--- $f"; cat "$f" || true; done; exit 1; }

# Runs the game in $work/game until a SIGINT, with the given environment.
run() {
  local log=$1; shift
  mkdir -p "$(dirname "$settings")"
  printf '[settings]\nScreenMode=dw:0\nPreferredX=dw:77\nPreferredY=dw:66\n' > "$settings"
  (cd "$work/game" && exec env "$@" "$exe") > "$log" 2>&1 &
  local pid=$!
  # A signal sent before the program blocks it would be lost (a background job of a script starts
  # with SIGINT ignored), so wait for the line it prints once start-up is done.
  for _ in $(seq 600); do
    grep -q 'back end' "$log" && break
    sleep 0.1
  done
  kill -INT "$pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status" "$log"
  grep -q 'headless back end' "$log" || fail "not headless" "$log"
  grep -q '^InProgress=dw:0$' "$settings" || fail "settings not saved" "$settings"
  grep -q '^ScreenMode=dw:0$' "$settings" || fail "screen mode changed" "$settings" "$log"
  grep -q '^PreferredX=dw:77$' "$settings" || fail "window position changed" "$settings"
  ! grep -q 'WideScreenMode' "$settings" || fail "screen setting written" "$settings"
}

# A damaged archive in the start folder: the game reports it in the log of that folder.
mkdir -p "$work/game" "$work/pak"
head -c 4000 /dev/zero > "$work/pak/big.bin"
"$pak_builder" build "$work/pak" "$work/game/main.pak" > /dev/null
truncate -s 200 "$work/game/main.pak"

run "$work/asked.log" QUENDAL_HEADLESS=1
# Read and written where it was started, not in the executable's folder.
[ -f "$work/game/quendal.log" ] || fail "no product log in the start folder" "$work/asked.log"
grep -q 'main.pak' "$work/game/game_log.html" || fail "main.pak of the start folder not read" "$work/game/game_log.html"

run "$work/nodisplay.log"
run "$work/offscreen.log" SDL_VIDEODRIVER=offscreen
run "$work/dummy.log" SDL_VIDEODRIVER=dummy

for switch in --help -bogus=1; do
  status=0
  (cd "$work/game" && QUENDAL_HEADLESS=1 timeout 20 "$exe" "$switch") > "$work/out.log" 2> "$work/err.log" || status=$?
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "$switch: exit status $status" "$work/err.log"
  [ "$(wc -l < "$work/err.log")" -eq 1 ] || fail "$switch: not one line on standard error" "$work/err.log"
  grep -q "Invalid command line parameter: ${switch%%=*}$" "$work/err.log" || fail "$switch: no reason given" "$work/err.log"
done

# A demo recorded by one run replays in another process to the same end: the same last update
# and the same picture. (QUENDAL_DEMO_REPORT asks for the lines that say so.)
demo=$work/recorded.dmo
(cd "$work/game" && exec env QUENDAL_HEADLESS=1 QUENDAL_DEMO_REPORT=1 "$exe" -record "-demofile=$demo") > "$work/record.log" 2>&1 &
pid=$!
for _ in $(seq 600); do grep -q 'back end' "$work/record.log" && break; sleep 0.1; done
sleep 1
kill -INT "$pid"
status=0; wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "recording: exit status $status" "$work/record.log"
[ -s "$demo" ] || fail "recording not saved" "$work/record.log"
recorded=$(sed -n 's/^demo recorded: //p' "$work/record.log")
[ -n "$recorded" ] || fail "recording: no report" "$work/record.log"
case $recorded in "update 0,"*) fail "recording: no updates" "$work/record.log";; esac

(cd "$work/game" && exec env QUENDAL_HEADLESS=1 QUENDAL_DEMO_REPORT=1 "$exe" -play "-demofile=$demo") > "$work/play.log" 2>&1 &
pid=$!
for _ in $(seq 600); do grep -q '^demo played: ' "$work/play.log" && break; sleep 0.1; done
kill -INT "$pid"
status=0; wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "playback: exit status $status" "$work/play.log"
played=$(sed -n 's/^demo played: //p' "$work/play.log")
[ "$played" = "$recorded" ] || fail "playback ended at '$played', the recording at '$recorded'" "$work/record.log" "$work/play.log"

# Playing a file that is not there ends at once with a reason.
status=0
(cd "$work/game" && QUENDAL_HEADLESS=1 timeout 20 "$exe" -play "-demofile=$work/missing.dmo") > "$work/out.log" 2> "$work/err.log" || status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "-play without a file: exit status $status" "$work/err.log"
grep -q "Cannot play the demo file $work/missing.dmo: the file cannot be opened" "$work/err.log" || fail "-play without a file: no reason given" "$work/err.log"
