#!/usr/bin/env bash
# A SIGINT or SIGTERM that arrives while the real executable is still starting (reading its data,
# loading on its loading thread, showing its splash) is kept and honoured as soon as start-up can
# end: the game ends by itself with status 0 and its settings saved, as on a normal shutdown,
# instead of running on at the main menu. Each signal is sent at a different moment of start-up,
# counted from the moment the game has blocked the two signals (before that, a signal from a
# script's background job is ignored by the system, not by the game). The waits are bounded in
# wall time that only a hang (the game never blocking the signals) or a lost signal reaches.
set -euo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data QUENDAL_HEADLESS=1
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
settings=$work/data/Harrowpitcher/Moorglimse/settings.ini
fail() { echo "$1"; shift; for f in "$@"; do echo "--- $f"; tail -n 40 "$f" || true; done; exit 1; }

mkdir -p "$work/game"
cp -r "$(dirname "$0")/../../data/." "$work/game/"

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

run=0
for signal in INT TERM; do
  for delay in 0 0.05 0.1 0.2 0.3 0.4 0.5 0.6 0.8 1.0 1.5 2.5; do
    run=$((run + 1))
    log=$work/run$run.log
    rm -f "$settings"
    (cd "$work/game" && exec "$exe") > "$log" 2>&1 &
    pid=$!
    # A loaded machine may take long to load the sanitized game: only a hang reaches a minute.
    started=$SECONDS
    while (( SECONDS - started < 60 )); do
      blocks_signals "$pid" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.005
    done
    blocks_signals "$pid" || fail "SIG$signal after ${delay}s: the game never blocked the signals" "$log"
    sleep "$delay"
    kill -"$signal" "$pid"
    ended=no
    for _ in $(seq 1200); do
      if ! kill -0 "$pid" 2>/dev/null; then ended=yes; break; fi
      sleep 0.1
    done
    if [ "$ended" = no ]; then
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      fail "SIG$signal after ${delay}s was lost: the game ran on" "$log" "$work/game/quendal.log"
    fi
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "SIG$signal after ${delay}s: exit status $status" "$log"
    grep -q '^InProgress=dw:0$' "$settings" 2>/dev/null || fail "SIG$signal after ${delay}s: settings not saved" "$log"
    grep -q '^tpt=dw:' "$settings" || fail "SIG$signal after ${delay}s: play time not saved" "$settings"
  done
done
echo "$run signals sent during start-up, each honoured"
