#!/usr/bin/env bash
# A SIGINT or SIGTERM that arrives while the real executable is still starting (reading its data,
# loading on its loading thread, showing its splash) is kept and honoured as soon as start-up can
# end: the game ends by itself with status 0 and its settings saved, as on a normal shutdown,
# instead of running on at the main menu. Each signal is sent at a different moment of start-up,
# counted from the moment the game has blocked the two signals (before that, a signal from a
# script's background job is ignored by the system, not by the game: the kernel drops a signal
# that a process ignores and has not blocked, and a script's background job starts with SIGINT
# ignored). The waits are bounded in wall time that only a hang (the game never blocking the
# signals) or a lost signal reaches.
#
# Two kinds of start: a first start (no settings), and a player's with more than an hour of play
# in the settings ("tpt", which changes how a close ends the run: without the exit screen). Besides
# the delays counted from the block, the signal is also sent at three moments the game writes
# down: at once after the block (before the window: no "InitDDInterface" logged yet), as soon as
# start-up has ended ("QD: Init finished": the loading thread is loading the resources), and as
# soon as the resources are loaded ("Resource Loading Time": the first board is not on the screen
# yet). Each moment gets one signal in each kind of start, SIGINT in one and SIGTERM in the other,
# so each signal meets every moment and each kind of start meets both signals: the game takes the
# two through one watcher, and sending both at every moment of both kinds of start doubled the
# runs (each a whole sanitized start-up, a quarter of a minute on a loaded machine) without
# showing more.
set -euo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data QUENDAL_HEADLESS=1
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
settings=$work/data/Harrowpitcher/Moorglimse/settings.ini
fail() { echo "$1"; shift; for f in "$@"; do echo "--- $f"; tail -n 40 "$f" || true; done; exit 1; }

# shellcheck source=SCRIPTDIR/../support/game_data.sh
source "$(dirname "$0")/../support/game_data.sh"
copy_game_data "$(dirname "$0")/../../data" "$work/game"

# Whether the game blocks SIGINT (2) and SIGTERM (15): bits 1 and 14 of SigBlk in its main
# thread's status (the main thread blocks them first of all). Only once the process is the game:
# before its exec it is the starting subshell, and bash blocks signals of its own for a moment
# there. And not from the first entry of the task folder: the signal watcher thread unblocks them,
# and once thread ids wrap round or pass a power of ten the watcher's id sorts first.
blocks_signals() {
  local mask
  [ "$(readlink /proc/"$1"/exe 2>/dev/null)" = "$exe" ] || return 1
  mask=$(awk '/^SigBlk:/ {print $2}' /proc/"$1"/status 2>/dev/null)
  [ -n "$mask" ] && (( (0x$mask & 0x4002) == 0x4002 ))
}

# send SIGNAL WHEN: one run, the signal sent at WHEN: a delay in seconds after the block, or
# "window", "loading" or "board" (the moments above). TPT is the play time the settings hold before
# the run (empty: a first start, without settings).
run=0
send() {
  local signal=$1 when=$2
  run=$((run + 1))
  local log=$work/run$run.log what="SIG$signal at $when (tpt ${tpt:-none})"
  rm -f "$settings" "$work/game/quendal.log"
  if [ -n "$tpt" ]; then
    mkdir -p "$(dirname "$settings")"
    printf '[settings]\ntpt=dw:%d\nfstart=dw:0\n' "$tpt" > "$settings"
  fi
  (cd "$work/game" && exec "$exe") > "$log" 2>&1 &
  local pid=$!
  # A loaded machine may take long to load the sanitized game: only a hang reaches a minute.
  local started=$SECONDS
  while (( SECONDS - started < 60 )); do
    blocks_signals "$pid" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  blocks_signals "$pid" || fail "$what: the game never blocked the signals" "$log"
  case $when in
    window)
      if grep -q 'InitDDInterface' "$work/game/quendal.log" 2>/dev/null; then
        echo "note: $what: the window came before the signal could be sent"
      fi ;;
    loading) wait_for "$work/game/quendal.log" 'QD: Init finished' "$pid" "$what" "$log" ;;
    board) wait_for "$log" 'Resource Loading Time' "$pid" "$what" "$log" ;;
    *) sleep "$when" ;;
  esac
  kill -"$signal" "$pid"
  local ended=no
  for _ in $(seq 1200); do
    if ! kill -0 "$pid" 2>/dev/null; then ended=yes; break; fi
    sleep 0.1
  done
  if [ "$ended" = no ]; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    fail "$what was lost: the game ran on" "$log" "$work/game/quendal.log"
  fi
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$what: exit status $status" "$log"
  grep -q '^InProgress=dw:0$' "$settings" 2>/dev/null || fail "$what: settings not saved" "$log"
  local saved
  saved=$(sed -n 's/^tpt=dw:\([0-9]*\).*/\1/p' "$settings")
  [ -n "$saved" ] && (( saved >= ${tpt:-0} )) || fail "$what: play time not saved" "$settings"
}
# wait_for FILE TEXT PID WHAT LOG: until the file holds the text, while the game runs.
wait_for() {
  local started=$SECONDS
  until grep -q -F "$2" "$1" 2>/dev/null; do
    kill -0 "$3" 2>/dev/null || fail "$4: the game ended before \"$2\"" "$5"
    (( SECONDS - started < 60 )) || fail "$4: no \"$2\" after a minute" "$5"
    sleep 0.005
  done
}

# "window" is at once after the block; the delays spread the rest over the first seconds (finer
# steps met the same moments: a loaded machine's start-up jitters by more than them).
moments=(window loading board 0.1 0.3 0.6 1.0 1.5 2.5)
signals=(INT TERM)
first=0
for tpt in "" 4000; do
  for i in "${!moments[@]}"; do
    send "${signals[(i + first) % 2]}" "${moments[i]}"
  done
  first=1
done
echo "$run signals sent during start-up, each honoured"
