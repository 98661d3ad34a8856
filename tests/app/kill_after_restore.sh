#!/usr/bin/env bash
# kill_after_restore.sh EXE FRAME_REGION: a level's finds outlive a crash after a restore, on the
# real executable, headless, driven by a player's input (QUENDAL_HEADLESS_INPUT) on a copy of
# data/. Three runs of the game on one profiles folder:
# 1. a new player presses Play, passes the market's opening line and tips, finds the pear and the
#    grapes (the panel reads "2 / 4"), and the run is ended by SIGTERM (the level's state saved);
# 2. Play again: the market comes back with its finds; the game plays on and is killed (SIGKILL:
#    a crash, a power cut, the out-of-memory killer alike), so nothing is saved at its end;
# 3. Play again: the market shows what run 1 showed with its two finds, on the panel and in the
#    stalls (the frames compared where the player reads them), and SIGTERM ends the run cleanly.
# FRAME_REGION (tests/support/frame_region.cpp) gives a digest of a part of a frame the headless
# back end writes at "snap".
#
# Each wait is on something the game writes (a line of quendal.log, a frame), bounded by wall
# time that only a hang reaches.
set -euo pipefail
exe=$(realpath "$1")
region=$(realpath "$2")
data=$(cd "$(dirname "$0")/../../data" && pwd)
work=$(mktemp -d)
# KILL_AFTER_RESTORE_KEEP=1 keeps the run's folder (its frames, logs and data) for a look.
trap '[ -n "${KILL_AFTER_RESTORE_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"' EXIT
export QUENDAL_HEADLESS=1
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# shellcheck source=SCRIPTDIR/../support/game_data.sh
source "$(dirname "$0")/../support/game_data.sh"
# shellcheck source=SCRIPTDIR/../support/headless_game.sh
source "$(dirname "$0")/../support/headless_game.sh"
# A wait on the game longer than this (seconds) is a hang, also for a sanitized game on a loaded
# machine.
bound=180

market='(01)_Tollamberine_01_Fruits'
# Positions in the 1024 × 768 window.
main_menu_play="512 264"
journal_close="920 96"
dialog_next="340 216"
tips_skip="512 38"
pear="490 410"
grapes="598 395"
away="300 700"
# Where the player reads the finds: the panel's count, and the middle stall where the pear and the
# grapes lie until they are found (x y width height).
counter_area="850 495 85 30"
stalls_area="465 360 160 70"

run_dir=$work/run
game_pid=
run_name=
fail() {
  echo "FAIL [$run_name]: $1"
  if [ -n "$game_pid" ]; then kill -KILL "$game_pid" 2> /dev/null || true; fi
  echo "--- output"; tail -n 30 "$run_dir/out.$run_name" || true
  echo "--- quendal.log"; tail -n 20 "$(qlog)" || true
  exit 1
}
qlog() { echo "$run_dir/game/quendal.log"; }
state_file() { echo "$(user_dir)/profiles/Tester/levels/tollamberine_01_fruits.xml"; }

# start NAME: a run of the game on the run folder's data and profiles, up to its main menu.
start() {
  run_name=$1
  # The waits read this run's log: none is there before the game writes its own.
  rm -f "$(qlog)"
  : > "$run_dir/input"
  (cd "$run_dir/game" && exec env XDG_DATA_HOME="$run_dir/data" XDG_RUNTIME_DIR="$run_dir/runtime" \
     QUENDAL_HEADLESS_INPUT="$run_dir/input" "$exe" -nologo) > "$run_dir/out.$run_name" 2>&1 &
  game_pid=$!
  wait_for "$(qlog)" "QD: Main menu started"
}
# The end of the run by SIGNAL, and the status it must end with.
end_by() {
  end_game "$1"
  [ "$game_status" -eq "$2" ] || fail "exit status $game_status after SIG$1, not $2"
  ! grep -q -E 'runtime error|ERROR: AddressSanitizer|ERROR: LeakSanitizer' "$run_dir/out.$run_name" ||
    fail "a sanitizer report"
}

# press_until AT TEXT: a press, then a wait of a few seconds for the log's TEXT (what the press
# starts takes a moment to show: a find's flight to the panel), pressed again while it has not come.
press_until() {
  local started=$SECONDS
  until grep -q -F -- "$2" "$(qlog)" 2> /dev/null; do
    alive || fail "the game ended before \"$2\""
    (( SECONDS - started < bound )) || fail "no \"$2\" after $bound s of presses"
    input "click $1"
    local pressed=$SECONDS
    until grep -q -F -- "$2" "$(qlog)" 2> /dev/null || (( SECONDS - pressed >= 4 )); do sleep 0.1; done
  done
}

# Play on the main menu as a player starts the story, the journal that covers the load closed:
# the market is on the screen with its opening line; then the line and the tips are passed.
play_into_the_market() {
  click_until "$main_menu_play" "$(qlog)" "QD: Changing level to: $market"
  click_until "$journal_close" "$(qlog)" "\" shows its first line"
}
pass_the_opening() {
  click_until "$dialog_next" "$(qlog)" "_BEGIN\" has ended"
  wait_for "$(qlog)" "Tips: sequence"
  local tips
  tips=$(sed -n 's/^Tips: sequence "\(.*\)" shows$/\1/p' "$(qlog)" | head -n 1)
  click_until "$tips_skip" "$(qlog)" "Tips: sequence \"$tips\" ended"
}

# area FRAME AREA: the digest of the area of a frame.
area() {
  # shellcheck disable=SC2086 # the area is four numbers
  "$region" "$1" $2 || fail "$(basename "$1") not read"
}
# snap_at_rest NAME: the frame as the player sees it once the scene is at rest (the pointer moved
# off the areas, the areas the same in two frames half a second apart), as $run_dir/NAME.png.
snap_at_rest() {
  input "move $away"
  local started=$SECONDS shot=0 last=
  while :; do
    (( SECONDS - started < bound )) || fail "the scene never came to rest for $1"
    shot=$((shot + 1))
    local path=$run_dir/$1.$shot.png
    input "wait 300" "snap $path"
    local asked=$SECONDS
    # The frame is read once it is whole (a file still being written does not read).
    until [ -s "$path" ] && "$region" "$path" 0 0 1 1 > /dev/null 2>&1; do
      alive || fail "the game ended before the frame $1"
      (( SECONDS - asked < bound )) || fail "no frame $1"
      sleep 0.1
    done
    local now
    now="$(area "$path" "$counter_area") $(area "$path" "$stalls_area")"
    if [ "$now" = "$last" ]; then
      cp "$path" "$run_dir/$1.png"
      return
    fi
    last=$now
    sleep 0.5
  done
}
# found_in_state NAME: the saved state has the object found.
found_in_state() {
  grep -A4 -F "<Name>$1</Name>" "$(state_file)" | grep -q '<Found>1</Found>'
}

mkdir -p "$run_dir/game" "$(user_dir)/profiles" "$run_dir/runtime"
copy_game_data "$data" "$run_dir/game"
echo '<PlayerName value="Tester" />' > "$(user_dir)/profiles/0.profile"

# 1. The pear and the grapes found, the run ended by SIGTERM.
start first
play_into_the_market
pass_the_opening
snap_at_rest afresh
press_until "$pear" 'Tasks: the panel reads "1 / 4"'
press_until "$grapes" 'Tasks: the panel reads "2 / 4"'
snap_at_rest found
for part in "$counter_area" "$stalls_area"; do
  [ "$(area "$run_dir/afresh.png" "$part")" != "$(area "$run_dir/found.png" "$part")" ] ||
    fail "the finds do not show at $part"
done
end_by TERM 0
for name in pear grapes; do
  found_in_state "$name" || fail "the saved state does not have the $name found"
done
echo "ok [first]: the pear and the grapes found and saved"

# 2. Restored, then killed while the level plays.
start restored
play_into_the_market
wait_for "$(qlog)" "Level state loaded"
pass_the_opening
wait_for "$(qlog)" 'Tasks: the panel reads "2 / 4"'
input "click $away"
sleep 2
end_by KILL 137
[ -f "$(state_file)" ] || fail "the state file is gone after the kill"
for name in pear grapes; do
  found_in_state "$name" || fail "after the kill the state does not have the $name found"
done
echo "ok [restored]: killed while the market played; its state is on disk"

# 3. The finds come back, as the player saw them.
start after-kill
play_into_the_market
wait_for "$(qlog)" "Level state loaded"
pass_the_opening
snap_at_rest back
for part in "$counter_area" "$stalls_area"; do
  [ "$(area "$run_dir/back.png" "$part")" = "$(area "$run_dir/found.png" "$part")" ] ||
    fail "after the kill the market does not show its finds at $part"
done
end_by TERM 0
for name in pear grapes; do
  found_in_state "$name" || fail "the state saved after the kill does not have the $name found"
done
echo "ok [after-kill]: the market came back at 2 / 4 without the pear and the grapes"
