#!/usr/bin/env bash
# random_input_signal.sh EXE [SEED] [SECONDS]: the real executable, headless, from a first start
# (the splash, the name question, the front end and whatever random clicks reach from there), fed
# a seeded stream of random input through the headless back end's input script
# (QUENDAL_HEADLESS_INPUT): clicks, drags and moves anywhere, Escape, Enter, Alt+Enter and typed
# letters, about seven a second, as tests/app/random_play_test.cpp feeds the game in-process. After
# SECONDS of wall time (default 60; RANDOM_INPUT_SECONDS) a SIGINT ends the run, which must end
# with exit status 0, no crash report, no sanitizer report, and its settings saved. A game that
# the random input quits on the way (the exit confirmed by a random click) is started again on the
# same folders, with the stream going on, until the time is up. The same SEED (default 2;
# RANDOM_INPUT_SEED) gives the same input again; the game's own chance draws and the machine's
# speed may still take it elsewhere. (Seed 2 met a character dialog at its end here, which crashed
# the game before its shutdown was mended.)
set -euo pipefail
exe=$(realpath "$1")
seed=${2:-${RANDOM_INPUT_SEED:-2}}
seconds=${3:-${RANDOM_INPUT_SECONDS:-60}}
data=$(cd "$(dirname "$0")/../../data" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUENDAL_HEADLESS=1 XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
user=$work/data/Harrowpitcher/Moorglimse
mkdir -p "$work/game" "$work/runtime"
# shellcheck source=SCRIPTDIR/../support/game_data.sh
source "$(dirname "$0")/../support/game_data.sh"
copy_game_data "$data" "$work/game"
fail() {
  echo "FAIL (seed $seed): $1"
  echo "--- output"; tail -n 40 "$work/out" || true
  echo "--- quendal.log"; tail -n 20 "$work/game/quendal.log" || true
  exit 1
}

RANDOM=$seed
# The next COUNT random actions as input-script lines, positions in the 1024 × 768 window.
actions() {
  local i pick x y x2 y2 letter
  for ((i = 0; i < $1; ++i)); do
    pick=$((RANDOM % 100)) x=$((RANDOM % 1024)) y=$((RANDOM % 768))
    if ((pick < 55)); then
      echo "click $x $y"
    elif ((pick < 70)); then
      x2=$((RANDOM % 1024)) y2=$((RANDOM % 768))
      echo "move $x $y"; echo "down"; echo "wait 30"
      echo "move $(((x + x2) / 2)) $(((y + y2) / 2))"; echo "wait 30"
      echo "move $x2 $y2"; echo "up"
    elif ((pick < 85)); then
      echo "move $x $y"
    elif ((pick < 89)); then
      echo "key 27"
    elif ((pick < 93)); then
      echo "key 13"
    elif ((pick < 95)); then
      echo "keydown 18"; echo "key 13"; echo "keyup 18"
    else
      letter=$(printf "\\x$(printf %x $((65 + RANDOM % 26)))")
      echo "keydown $(printf %d "'$letter")"; echo "text ${letter,,}"; echo "keyup $(printf %d "'$letter")"
    fi
    echo "wait 150"
  done
}

started=$SECONDS
starts=0
while :; do
  starts=$((starts + 1))
  # Enough input for the time left (and more): the game takes it at its own pace.
  actions $(((seconds + 5) * 8)) > "$work/input$starts"
  (cd "$work/game" && exec env QUENDAL_HEADLESS_INPUT="$work/input$starts" "$exe") > "$work/out" 2>&1 &
  pid=$!
  # Not before start-up is done (the signals are blocked by then): a signal sent earlier would
  # be taken by the system (or ignored, as a script's background job ignores SIGINT).
  launched=$SECONDS
  until grep -q 'back end' "$work/out" 2> /dev/null || ! kill -0 "$pid" 2> /dev/null; do
    (( SECONDS - launched < 120 )) || fail "start-up did not end"
    sleep 0.1
  done
  while kill -0 "$pid" 2> /dev/null && (( SECONDS - started < seconds )); do
    sleep 0.2
  done
  if kill -0 "$pid" 2> /dev/null; then
    kill -INT "$pid"
    for _ in $(seq 1200); do
      kill -0 "$pid" 2> /dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2> /dev/null; then
      kill -KILL "$pid"
      wait "$pid" 2> /dev/null || true
      fail "the SIGINT was lost: the game ran on"
    fi
    signalled=yes
  else
    signalled=no
  fi
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status (start $starts)"
  [ ! -e "$user/crash.dmp" ] && [ ! -e "$work/game/crash.dmp" ] || fail "a crash report was written"
  ! grep -q -E 'runtime error|ERROR: AddressSanitizer|ERROR: LeakSanitizer' "$work/out" || fail "a sanitizer report"
  grep -q '^InProgress=dw:0$' "$user/settings.ini" || fail "settings not saved"
  grep -q '^tpt=dw:' "$user/settings.ini" || fail "play time not saved"
  [ "$signalled" = no ] || break
  echo "note: the random input quit the game (start $starts); started again"
done
echo "seed $seed: $seconds s of random input in $starts start(s), ended by SIGINT with status 0"
