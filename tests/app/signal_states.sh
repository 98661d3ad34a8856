#!/usr/bin/env bash
# signal_states.sh EXE: the real executable, headless, driven by a player's input
# (QUENDAL_HEADLESS_INPUT, the headless back end's input script) into each kind of state the game
# can be in, then ended there as a desktop ends it:
# - a SIGINT and a SIGTERM in each state: the main menu, a level load under way (the level list's
#   loading screen), the journal over the story's first load, a character dialog (the first story
#   level's opening dialog, reached from the main menu as a player reaches it), the journal opened
#   over a dialog, a cut-scene, a mini-game, a level of the developer's list in a run with "-save";
#   a SIGHUP (the terminal closed, the user logged out), which ends the run the same way, in the
#   character dialog, the mini-game and the level of a run with "-save";
# - the other ends of a run in the dialog state: the window's close box (the exit screen, which
#   ends the run when its clip ends; in a game without the clip it ends at once, as if the clip
#   had ended), Alt+F4 after more than an hour of play (no exit screen), a SIGTERM and a close box
#   while minimised; the main menu's Exit after more than an hour of play; and Alt+F4 in the
#   developer's run with "-save".
# Every run must end with exit status 0, leave no crash report and no sanitizer report, and write
# what a clean end writes: the play time in the settings ("tpt" grown by the run's length: the
# game counts whole seconds of the calendar clock from its start to its end save, so the length
# is counted from a moment after its start to a moment before the end was asked for), the
# profile's play time (its "TimePassed" grown by the run's length: the profile is saved at the
# end; in developer mode only with "-save"), and the statistics' closing lines (one LevelEnd after the last LevelStart, then GameEnd).
# The pet laboratory is reached only through the story with the pet's screens built during the
# splash: tests/app/signal_states_test.cpp ends the game there through the same path.
#
# Each wait is on something the game writes (a line of quendal.log or statistics.xml), bounded
# by wall time that only a hang reaches; the short pauses in a state let play time pass, so that
# a profile or settings file left at its last save is told from one written at the end. Runs go
# SIGNAL_STATES_JOBS at a time (default 3), each in folders of its own.
set -euo pipefail
exe=$(realpath "$1")
data=$(cd "$(dirname "$0")/../../data" && pwd)
work=$(mktemp -d)
# SIGNAL_STATES_KEEP=1 keeps the runs' folders (their pictures, logs and data) for a look.
trap '[ -n "${SIGNAL_STATES_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"' EXIT
export QUENDAL_HEADLESS=1
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
jobs=${SIGNAL_STATES_JOBS:-3}
# shellcheck source=SCRIPTDIR/../support/game_data.sh
source "$(dirname "$0")/../support/game_data.sh"
# shellcheck source=SCRIPTDIR/../support/headless_game.sh
source "$(dirname "$0")/../support/headless_game.sh"
# A wait on the game longer than this (seconds) is a hang, also for a sanitized game on a loaded
# machine.
bound=180

# Positions in the 1024 × 768 window.
main_menu_play="512 264"
main_menu_exit="512 520"
confirm_yes="404 480"
journal_close="920 96"
hall_journal_button="880 32"

# --- one run ---------------------------------------------------------------------------------
# A run's folder holds its copy of the game's data (the game writes its log there), its data
# folder (settings, profile, statistics), its input file and its output.
run_dir=
game_pid=
counted_from=
fail() {
  echo "FAIL [$(basename "$run_dir")]: $1"
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2> /dev/null || true
  echo "--- output"; tail -n 30 "$run_dir/out" || true
  echo "--- quendal.log"; tail -n 15 "$run_dir/game/quendal.log" || true
  echo "--- statistics.xml"; cat "$(stats)" || true
  exit 1
}
qlog() { echo "$run_dir/game/quendal.log"; }
# end_by_input LINE...: the lines that end the run, then its end.
end_by_input() {
  ended_at=$(date +%s)
  input "$@"
  end_by none
}

# start NAME TPT WORDS...: a new run with a profile "Tester" and TPT seconds of play before it.
start() {
  run_dir=$work/$1; local tpt=$2; shift 2
  mkdir -p "$run_dir/game" "$(user_dir)/profiles" "$run_dir/runtime"
  copy_game_data "$data" "$run_dir/game"
  # The waits below read the game's log: none is there before the game writes its own.
  rm -f "$(qlog)"
  echo '<PlayerName value="Tester" />' > "$(user_dir)/profiles/0.profile"
  printf '[settings]\ntpt=dw:%d\nfstart=dw:0\n' "$tpt" > "$(user_dir)/settings.ini"
  start_tpt=$tpt
  developer=no
  [[ " $* " != *" -developer "* ]] || developer=yes
  # "-save": the developer mode writes the player's profile too.
  [[ " $* " != *" -save "* ]] || developer=saving
  : > "$run_dir/input"
  (cd "$run_dir/game" && exec env XDG_DATA_HOME="$run_dir/data" XDG_RUNTIME_DIR="$run_dir/runtime" \
     QUENDAL_HEADLESS_INPUT="$run_dir/input" "$exe" "$@") > "$run_dir/out" 2>&1 &
  game_pid=$!
  # Both play times count from before the end of start-up (the settings' from the application's
  # construction, the profile's from its load): what a clean end writes is at least the time
  # from here to the end.
  wait_for "$(qlog)" "QD: Init finished"
  counted_from=$(date +%s)
}
# A level's board is on the screen once its LevelStart line is written.
level_shown() { wait_for "$(stats)" "name=\"$1\""; }
# A character dialog is on the screen once its first bubble is (its own line in the log).
dialog_shown() { wait_for "$(qlog)" "\" shows its first line"; }

# The run ends by the signal given, or by itself after an input that ends it (end_by_input; a run
# that ends itself otherwise takes `ended_at` before its input); then its end is checked. The
# moment of the end is taken before the game can act on it: taken after, it could fall a second
# or two after the game's own end save (a `date` slow to start on a loaded machine), and the check
# would ask for more play time than the run had.
ended_at=
end_by() {
  [ "$1" = none ] || ended_at=$(date +%s)
  end_game "$1"
  check_end "$game_status" "ended by $1"
}
check_end() {
  [ "$1" -eq 0 ] || fail "exit status $1"
  [ ! -e "$(user_dir)/crash.dmp" ] && [ ! -e "$run_dir/game/crash.dmp" ] || fail "a crash report was written"
  ! grep -q -E 'runtime error|ERROR: AddressSanitizer|ERROR: LeakSanitizer' "$run_dir/out" || fail "a sanitizer report"
  # The time counted since start-up in whole seconds, less one for the seconds the two moments
  # fall in.
  local length=$((ended_at - counted_from - 1))
  local tpt
  tpt=$(sed -n 's/^tpt=dw:\([0-9]*\).*/\1/p' "$(user_dir)/settings.ini")
  [ -n "$tpt" ] && (( tpt >= start_tpt + length )) ||
    fail "settings' play time ${tpt:-missing}, not ${start_tpt} + ${length} s of this run"
  # The developer mode keeps profiles unsaved (its runs leave the file as it was) unless "-save"
  # is given.
  local passed
  passed=$(sed -n 's/.*<TimePassed value="\([0-9]*\)".*/\1/p' "$(user_dir)/profiles/0.profile")
  if [ "$developer" = yes ]; then
    [ -z "$passed" ] || fail "the developer mode saved the profile"
  else
    [ -n "$passed" ] && (( passed >= length )) ||
      fail "profile's play time ${passed:-missing}, not the run's $length s"
  fi
  [ "$(tail -n 1 "$(stats)")" = "$(grep '<GameEnd' "$(stats)" | tail -n 1)" ] && grep -q '<GameEnd' "$(stats)" ||
    fail "statistics do not end with GameEnd"
  # The last level started gets its one LevelEnd: a board's own when it goes, the main menu's
  # (which keeps no record) at the game's end.
  local last
  last=$(sed -n '/<LevelStart/,$p' "$(stats)" | sed -n '/<LevelStart/h; /<LevelStart/!H; ${x; p}')
  if [ -n "$last" ]; then
    local ends
    ends=$(grep -c '<LevelEnd' <<< "$last" || true)
    [ "$ends" -eq 1 ] || fail "$ends LevelEnd lines after the last LevelStart, not one"
  fi
  echo "ok [$(basename "$run_dir")]: $2"
}

# --- the states --------------------------------------------------------------------------------
# Each takes the end (a signal name, or an end of its own) and its run's name.

main_menu() {
  start "$2" 100 -nologo
  level_shown "Main Menu"
  sleep 2
  end_by "$1"
}
# The level list's loading screen: the signal as soon as the load has started.
level_load() {
  start "$2" 100 -developer
  sleep 2
  input "click $(level_row "Sample Hall")"
  wait_for "$(qlog)" "Started load thread: loading Sample Hall"
  end_by "$1"
  grep -q 'name="Sample Hall"' "$(stats)" && echo "note [$2]: the level was shown before the end" || true
}
# From the main menu as a player starts the story: the journal covers the first level's load.
story_journal() {
  start "$2" 100 -nologo
  level_shown "Main Menu"
  click_until "$main_menu_play" "$(qlog)" "QD: New game started"
  wait_for "$(qlog)" "QD: Transition effect finished"
  sleep 1
  end_by "$1"
}
# The first story level's opening dialog, reached as a player reaches it. A run named "*-no-clip*"
# plays a game without the exit screen's clip (a build without the generated clips), one named
# "*-bad-clip*" a game whose clip is not a video: its exit screen ends at once, as if the clip had
# ended.
story_dialog() {
  start "$2" "${3:-100}" -nologo
  [[ $2 != *-no-clip* ]] || rm -f "$run_dir/game/movies/exit_night.avi"
  [[ $2 != *-bad-clip* ]] || printf 'This is not a video.\n' > "$run_dir/game/movies/exit_night.avi"
  level_shown "Main Menu"
  click_until "$main_menu_play" "$(qlog)" "QD: New game started"
  wait_for "$(qlog)" "QD: Transition effect finished"
  click_until "$journal_close" "$(stats)" 'name="(01)_Tollamberine_01_Fruits"'
  # The dialog holds the screen until it is clicked: the characters come and stay. Its first
  # bubble is on the screen once the log says so.
  dialog_shown
  sleep 1
  story_dialog_end "$1" "$2"
}
story_dialog_end() {
  case $1 in
    close) end_by_input "close" ;;
    altf4) end_by_input "keydown 18" "key 115" "keyup 18" ;;
    minimised-*) input "minimize"; sleep 1
      if [ "$1" = minimised-close ]; then end_by_input "close"; else end_by "${1#minimised-}"; fi ;;
    *) end_by "$1" ;;
  esac
}
# Sample Hall's opening dialog with the journal opened over it from the interface.
journal_over_dialog() {
  start "$2" 100 -developer
  sleep 2
  input "click $(level_row "Sample Hall")"
  level_shown "Sample Hall"
  dialog_shown
  click_until "$hall_journal_button" "$(qlog)" "QD: shournal shown"
  sleep 1
  end_by "$1"
}
developer_level() {
  start "$2" 100 -developer ${4:-}
  sleep 2
  input "click $(level_row "$3")"
  level_shown "$3"
  sleep 2
  end_by "$1"
}
cut_scene() { developer_level "$1" "$2" "Sample Movie"; }
# A level of the developer's list in a run with "-save": however the run ends, the profile is
# written with the run's play time.
saving_level() {
  start "$2" 100 -developer -save
  sleep 2
  input "click $(level_row "Sample Hall")"
  level_shown "Sample Hall"
  sleep 2
  if [ "$1" = altf4 ]; then
    end_by_input "keydown 18" "key 115" "keyup 18"
  else
    end_by "$1"
  fi
}
mini_game() { developer_level "$1" "$2" "Sample Match3"; }
# The main menu's Exit after more than an hour of play: the confirmation's Yes ends the run
# without the exit screen. Both take clicks only once they have come in: clicked in turn until the
# game has ended (a click on Exit under the confirmation does nothing).
menu_exit() {
  start "$2" 4000 -nologo
  level_shown "Main Menu"
  local started=$SECONDS
  ended_at=$(date +%s)
  while alive && (( SECONDS - started < bound )); do
    input "click $main_menu_exit"
    sleep 0.5
    input "click $confirm_yes"
    sleep 0.5
  done
  end_by none
}

runs=()
for signal in INT TERM; do
  for state in main_menu level_load story_journal story_dialog journal_over_dialog cut_scene mini_game saving_level; do
    runs+=("$state $signal $state-$signal")
  done
done
for state in story_dialog mini_game saving_level; do
  runs+=("$state HUP $state-HUP")
done
runs+=("story_dialog close dialog-close" "story_dialog close dialog-exit-screen-no-clip-close"
       "story_dialog close dialog-exit-screen-bad-clip-close" "story_dialog altf4 dialog-altf4-hour 4000"
       "story_dialog minimised-TERM dialog-minimised-TERM" "story_dialog minimised-close dialog-minimised-close"
       "menu_exit none menu-exit-hour" "saving_level altf4 developer-save-altf4")

# Each run in a subshell of its own, SIGNAL_STATES_JOBS at a time; the outcome of each is printed
# whole once it is over.
failed=0
running=0
count=0
for run in "${runs[@]}"; do
  read -r state end name extra <<< "$run"
  [[ $name =~ ${SIGNAL_STATES_ONLY:-.} ]] || continue
  count=$((count + 1))
  ( "$state" "$end" "$name" $extra > "$work/$name.result" 2>&1 ) &
  running=$((running + 1))
  if (( running >= jobs )); then
    wait -n || failed=$((failed + 1))
    running=$((running - 1))
  fi
done
while (( running > 0 )); do
  wait -n || failed=$((failed + 1))
  running=$((running - 1))
done
cat "$work"/*.result
echo "$count runs ended, $failed failed"
[ "$failed" -eq 0 ]
