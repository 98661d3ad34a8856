#!/usr/bin/env bash
# Runs the real executable headless: it must start without a display, run until SIGINT ends it
# like a window close, and leave its settings written ("InProgress" back at 0). An unknown
# switch must end it at once with code 0.
set -euo pipefail
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data
export QUENDAL_HEADLESS=1
unset DISPLAY WAYLAND_DISPLAY

"$exe" > "$work/out.log" 2>&1 &
pid=$!
# A signal sent before the program blocks it would be lost (a background job of a script starts
# with SIGINT ignored), so wait for the line it prints once it runs.
for _ in $(seq 600); do
  grep -q 'back end' "$work/out.log" && break
  sleep 0.1
done
kill -INT "$pid"
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "exit status $status"; cat "$work/out.log"; exit 1
fi
settings=$work/data/Quendal/Quendal/settings.ini
grep -q '^InProgress=dw:0$' "$settings" || { echo "settings not saved"; cat "$settings"; exit 1; }
grep -q '^ScreenMode=dw:0$' "$settings" || { echo "not windowed"; cat "$settings"; exit 1; }
grep -q 'headless' "$work/out.log" || { echo "not headless"; cat "$work/out.log"; exit 1; }

status=0
timeout 20 "$exe" -bogus=1 > "$work/bogus.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "invalid switch: exit status $status"; cat "$work/bogus.log"; exit 1
fi
