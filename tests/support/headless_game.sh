# shellcheck shell=bash
# Sourced by the scripts that drive the real executable, headless, through its input script
# (QUENDAL_HEADLESS_INPUT) and wait on what it writes. The sourcing script sets `run_dir` (the
# run's folder: its input file "input", its per-user folder under "data"), `game_pid`, `bound`
# (seconds of waiting that only a hang reaches) and `data` (the game's data folder), and defines
# `fail MESSAGE`, which ends the run.

# The run's per-user folder and the statistics file the game writes there.
user_dir() { echo "$run_dir/data/Harrowpitcher/Moorglimse"; }
stats() { echo "$(user_dir)/profiles/statistics.xml"; }

# level_row NAME: the click point of the level on the developer's level list (rows of 13 pixels
# from y = 19: MenuBoard, the font "Windsor8").
level_row() {
  local row
  row=$(grep -o '<Level name="[^"]*"' "$data/levels.xml" | grep -n -F "\"$1\"" | cut -d: -f1)
  echo "512 $((19 + 13 * (row - 1) + 6))"
}

alive() { kill -0 "$game_pid" 2> /dev/null; }

# end_game SIGNAL: the signal to the game ("none": the run ends by itself), then its end, waited
# for up to the bound; its exit status is left in `game_status`.
end_game() {
  [ "$1" = none ] || kill -"$1" "$game_pid"
  local started=$SECONDS
  while alive; do
    (( SECONDS - started < bound )) || fail "the game ran on after the end ($1)"
    sleep 0.05
  done
  # shellcheck disable=SC2034 # read by the sourcing script
  game_status=0
  wait "$game_pid" 2> /dev/null || game_status=$?
  game_pid=
}

# wait_for FILE TEXT: until the file holds the text (a fixed string).
wait_for() {
  local started=$SECONDS
  until grep -q -F -- "$2" "$1" 2> /dev/null; do
    alive || fail "the game ended before \"$2\" in $(basename "$1")"
    (( SECONDS - started < bound )) || fail "no \"$2\" in $(basename "$1") after $bound s"
    sleep 0.05
  done
}

# input LINE...: lines appended to the run's input script.
input() { printf '%s\n' "$@" >> "$run_dir/input"; }

# click_until AT FILE TEXT: clicks until the file holds the text (a button that takes clicks only
# from some moment on).
click_until() {
  local at=$1 file=$2 text=$3 started=$SECONDS
  until grep -q -F -- "$text" "$file" 2> /dev/null; do
    alive || fail "the game ended before \"$text\""
    (( SECONDS - started < bound )) || fail "no \"$text\" after $bound s of clicks"
    input "click $at"
    sleep 0.5
  done
}
