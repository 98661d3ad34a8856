#!/usr/bin/env bash
# A demo recorded by one run of the framework's application replays in a second process to the
# same end: the same last update and the same picture ("demo recorded/played" report lines).
# Playing a file that is not there ends at once with a reason.
# Every wait is on a line the program prints; its bound (five minutes) is only for a hang.
set -euo pipefail
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
fail() { echo "$1"; shift; for f in "$@"; do echo "--- $f"; cat "$f" || true; done; exit 1; }
wait_for() {  # pattern file pid: until the line is there, or the program has ended
  for _ in $(seq 3000); do
    grep -q "$1" "$2" && return 0
    kill -0 "$3" 2> /dev/null || { grep -q "$1" "$2"; return; }
    sleep 0.1
  done
  return 1
}
mkdir -p "$work/run"
demo=$work/recorded.dmo

(cd "$work/run" && exec "$exe" -record "-demofile=$demo") > "$work/record.log" 2>&1 &
pid=$!
# A signal sent before the program blocks it would be lost, and one sent while it still loads
# would end a recording of no updates: wait until it has updated a while.
wait_for 'demo runner: started' "$work/record.log" "$pid" || fail "recording: no start" "$work/record.log"
wait_for 'demo runner: [0-9]* updates' "$work/record.log" "$pid" || fail "recording: no updates reported" "$work/record.log"
kill -INT "$pid" 2> /dev/null || true
status=0; wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "recording: exit status $status" "$work/record.log"
[ -s "$demo" ] || fail "recording not saved" "$work/record.log"
recorded=$(sed -n 's/^demo recorded: //p' "$work/record.log")
[ -n "$recorded" ] || fail "recording: no report" "$work/record.log"
case $recorded in "update 0,"*) fail "recording: no updates" "$work/record.log";; esac

(cd "$work/run" && exec "$exe" -play "-demofile=$demo") > "$work/play.log" 2>&1 &
pid=$!
wait_for '^demo played: ' "$work/play.log" "$pid" || true
kill -INT "$pid" 2> /dev/null || true
status=0; wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "playback: exit status $status" "$work/play.log"
played=$(sed -n 's/^demo played: //p' "$work/play.log")
[ "$played" = "$recorded" ] || fail "playback ended at '$played', the recording at '$recorded'" "$work/record.log" "$work/play.log"

status=0
(cd "$work/run" && timeout 20 "$exe" -play "-demofile=$work/missing.dmo") > "$work/out.log" 2> "$work/err.log" || status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "-play without a file: exit status $status" "$work/err.log"
grep -q "Cannot play the demo file $work/missing.dmo: the file cannot be opened" "$work/err.log" || fail "-play without a file: no reason given" "$work/err.log"
echo "demo replayed: $played"
