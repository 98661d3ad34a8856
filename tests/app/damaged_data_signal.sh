#!/usr/bin/env bash
# damaged_data_signal.sh EXE: the real executable, headless, driven through its input script
# (QUENDAL_HEADLESS_INPUT) into data or input that once froze it or overflowed, then ended by
# SIGTERM. Each run must end with exit status 0, no crash report and no sanitizer report:
# - huge-frame: word seek's first tutorial frame 2^24 pixels a side (inside the data bound): the
#   level's first frame is drawn and a snapshot taken through the input script;
# - confirm-without-cancel: "interface/confirm_progress.xml" without its cancel button: the pause
#   menu's "Main menu" asks the question, Escape answers it, and the level is not left;
# - text-flood: an endless writer of "text" lines into the input script (a FIFO) while the main
#   menu shows: the game's memory stays bounded;
# - wheel: two "wheel 17895697" lines, each far past what one wheel message carries.
# Each run prints how long the game took from the SIGTERM to its end. The waits are on what the
# game writes, bounded by wall time that only a hang reaches (a sanitized game on a loaded machine
# is slow): the bound is no measure of the time to end.
set -euo pipefail
exe=$(realpath "$1")
data=$(cd "$(dirname "$0")/../../data" && pwd)
work=$(mktemp -d)
writer_pid=
game_pid=
cleanup() {
  [ -n "$writer_pid" ] && kill "$writer_pid" 2> /dev/null || true
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2> /dev/null || true
  # DAMAGED_DATA_KEEP=1 keeps the runs' folders for a look.
  [ -n "${DAMAGED_DATA_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
export QUENDAL_HEADLESS=1
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
bound=300
# shellcheck source=SCRIPTDIR/../support/game_data.sh
source "$(dirname "$0")/../support/game_data.sh"
# shellcheck source=SCRIPTDIR/../support/headless_game.sh
source "$(dirname "$0")/../support/headless_game.sh"

# Positions in the 1024 × 768 window: the pause menu's "Main menu" (its 280 × 320 panel centred,
# the button at 40, 196 on it).
pause_main_menu="512 444"

run_dir=
fail() {
  echo "FAIL [$(basename "$run_dir")]: $1"
  [ -n "$writer_pid" ] && kill "$writer_pid" 2> /dev/null || true
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2> /dev/null || true
  echo "--- output"; tail -n 30 "$run_dir/out" || true
  echo "--- game.log"; tail -n 15 "$(user_dir)/profiles/game.log" || true
  exit 1
}
game_log() { echo "$(user_dir)/profiles/game.log"; }

# prepare NAME: the run's folder with its own copy of the game's data (without what an earlier
# game wrote beside it) and a profile "Tester".
prepare() {
  run_dir=$work/$1
  mkdir -p "$run_dir/game" "$(user_dir)/profiles" "$run_dir/runtime"
  copy_game_data "$data" "$run_dir/game"
  echo '<PlayerName value="Tester" />' > "$(user_dir)/profiles/0.profile"
  printf '[settings]\ntpt=dw:100\nfstart=dw:0\n' > "$(user_dir)/settings.ini"
}
# launch ARGS...: the game on the run's input ("input", a file or a FIFO made before).
launch() {
  [ -e "$run_dir/input" ] || : > "$run_dir/input"
  (cd "$run_dir/game" && exec env XDG_DATA_HOME="$run_dir/data" XDG_RUNTIME_DIR="$run_dir/runtime" \
     QUENDAL_HEADLESS_INPUT="$run_dir/input" "$exe" "$@") > "$run_dir/out" 2>&1 3>&- &
  game_pid=$!
}
# wait_for_after FILE FIRST TEXT: until the file holds the text after the line holding FIRST.
wait_for_after() {
  local started=$SECONDS
  until sed -n "/$2/,\$p" "$1" 2> /dev/null | grep -q -F -- "$3"; do
    alive || fail "the game ended before \"$3\" in $(basename "$1")"
    (( SECONDS - started < bound )) || fail "no \"$3\" in $(basename "$1") after $bound s"
    sleep 0.05
  done
}
# snapped: a snapshot asked for through the input script is written, so the game has pumped its
# input (and drawn) since the lines before it.
snapped() {
  local shot="$run_dir/shot-$SECONDS-$RANDOM.png" started=$SECONDS
  input "snap $shot"
  until [ -s "$shot" ]; do
    alive || fail "the game ended before the snapshot"
    (( SECONDS - started < bound )) || fail "no snapshot after $bound s: the game does not pump"
    sleep 0.05
  done
}
# Level NAME of the developer's list loaded: its board is drawn from then on.
open_level() {
  launch -developer
  wait_for "$run_dir/game/quendal.log" "QD: Init finished"
  sleep 2
  click_until "$(level_row "$1")" "$(stats)" "name=\"$1\""
  wait_for_after "$run_dir/game/quendal.log" "Started load thread: loading $1" "Loading thread finished OK"
}

# SIGTERM, then the end: status 0, no crash or sanitizer report; the time to end is printed.
end_by_term() {
  local started
  started=$(date +%s%N)
  end_game TERM
  local took=$(( ($(date +%s%N) - started) / 1000000 ))
  [ "$game_status" -eq 0 ] || fail "exit status $game_status"
  [ ! -e "$(user_dir)/crash.dmp" ] && [ ! -e "$run_dir/game/crash.dmp" ] || fail "a crash report was written"
  ! grep -q -E 'runtime error|ERROR: AddressSanitizer|ERROR: LeakSanitizer' "$run_dir/out" || fail "a sanitizer report"
  grep -q '<GameEnd' "$(stats)" || fail "statistics do not end with GameEnd"
  echo "ok [$(basename "$run_dir")]: ended $((took / 1000)).$(printf '%03d' $((took % 1000))) s after SIGTERM"
}

huge_frame() {
  prepare huge-frame
  local words="$run_dir/game/minigames/wordseek/sample_words.xml"
  sed -i 's|<Frame x="552" y="440" w="340" h="140"|<Frame x="552" y="440" w="16777216" h="16777216"|' "$words"
  grep -q 'w="16777216" h="16777216"' "$words" || fail "the tutorial frame was not found in the data"
  open_level "Sample Words"
  # The board is drawn with its tutorial frame: snapshots some time after that show the game
  # still drawing and taking input.
  for _ in 1 2 3; do
    sleep 2
    snapped
  done
  end_by_term
}

confirm_without_cancel() {
  prepare confirm-without-cancel
  local confirm="$run_dir/game/interface/confirm_progress.xml"
  sed -i '/<cancel_button/,/<\/cancel_button>/d' "$confirm"
  ! grep -q cancel_button "$confirm" || fail "the cancel button is still in the file"
  open_level "Sample Match3"
  sleep 1
  # Escape opens the pause menu; its "Main menu" asks the question once the menu has come in.
  local started=$SECONDS
  until grep -q -F "has no cancel_button" "$(game_log)" 2> /dev/null; do
    alive || fail "the game ended before the question"
    (( SECONDS - started < bound )) || fail "no question after $bound s"
    input "key 27"
    sleep 1
    input "click $pause_main_menu"
    sleep 1
  done
  # Escape, once the question has come in, answers it (and may close the menu afterwards).
  sleep 1
  input "key 27"
  snapped
  sleep 3
  snapped
  ! grep -q 'name="Main Menu"' "$(stats)" || fail "Escape left the level for the main menu"
  end_by_term
}

text_flood() {
  prepare text-flood
  mkfifo "$run_dir/input"
  # The FIFO stays open for writing all run long: the game never sees its end.
  exec 3<> "$run_dir/input"
  # A sanitized game keeps freed memory aside (up to 256 MB by default) before reusing it: with
  # little kept aside, what it holds is what the game holds.
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:quarantine_size_mb=16" launch -nologo
  wait_for "$(stats)" 'name="Main Menu"'
  local line
  line="text $(head -c 4000 /dev/zero | tr '\0' 'a')"
  yes "$line" >&3 &
  writer_pid=$!
  sleep 2
  local before after
  before=$(awk '/^VmRSS/ {print $2}' "/proc/$game_pid/status")
  sleep 5
  after=$(awk '/^VmRSS/ {print $2}' "/proc/$game_pid/status")
  echo "note [text-flood]: resident ${before} kB, 5 s of flood later ${after} kB"
  # The unbounded queue grew by gigabytes.
  (( after - before < 64 * 1024 )) || fail "the game grew by $(( (after - before) / 1024 )) MB in 5 s of flood"
  end_by_term
  kill "$writer_pid" 2> /dev/null || true
  wait "$writer_pid" 2> /dev/null || true
  writer_pid=
  exec 3>&-
}

wheel() {
  prepare wheel
  launch -nologo
  wait_for "$(stats)" 'name="Main Menu"'
  input "move 512 384" "wheel 17895697" "wheel 17895697" "wheel -17895697"
  snapped
  end_by_term
}

only=${DAMAGED_DATA_ONLY:-.}
count=0
for run in huge_frame confirm_without_cancel text_flood wheel; do
  [[ $run =~ $only ]] || continue
  "$run"
  count=$((count + 1))
done
echo "$count runs ended, 0 failed"
