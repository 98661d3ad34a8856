#!/usr/bin/env bash
# Runs the real game executable headless under valgrind, from start-up to a clean quit, and fails
# on any memory error in the run or any memory it leaks (definitely or indirectly lost).
#
#   bash scripts/valgrind-run.sh path/to/quendal [path/to/libvalgrind_timer_shim.so]
#
# The optional library is preloaded into the game (tests/app/valgrind_timer_shim.cpp says why).
#
# The executable must come from a build without sanitizers (valgrind and AddressSanitizer do not
# mix); scripts/test.sh runs it as a test of its optimised build in build/rel. Third-party noise
# is suppressed in scripts/valgrind.supp, each entry with the reason.
set -euo pipefail
exe=$(realpath "$1")
preload=()
if [ $# -ge 2 ]; then preload=(env "LD_PRELOAD=$(realpath "$2")"); fi
root=$(cd "$(dirname "$0")/.." && pwd)
command -v valgrind > /dev/null || { echo "valgrind is not installed"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game" "$work/data"
export XDG_DATA_HOME=$work/data
export QUENDAL_HEADLESS=1
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

log=$work/run.log
report=$work/valgrind.log
# The game data of the tree: a run that loads what there is exercises more than an empty folder.
# shellcheck source=SCRIPTDIR/../tests/support/game_data.sh
source "$root/tests/support/game_data.sh"
copy_game_data "$root/data" "$work/game"
(cd "$work/game" && exec "${preload[@]}" valgrind --quiet --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=definite,indirect --error-exitcode=99 --track-fds=no \
    --suppressions="$root/scripts/valgrind.supp" --log-file="$report" "$exe") > "$log" 2>&1 &
pid=$!
# Start-up under valgrind takes a while (minutes on a loaded machine: the bound is for a hang);
# the game prints its back end once it is running. A SIGINT then ends the run the way closing
# the window does.
for _ in $(seq 3000); do
  grep -q 'back end' "$log" && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
if ! grep -q 'back end' "$log"; then
  echo "valgrind run: the game did not start"; cat "$log" "$report"; kill "$pid" 2> /dev/null || true; exit 1
fi
# Let the loop run a few frames first.
sleep 2
kill -INT "$pid"
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ] || [ -s "$report" ]; then
  echo "valgrind run failed (exit status $status)"
  echo "--- game output"; cat "$log"
  echo "--- valgrind"; cat "$report"
  exit 1
fi
echo "valgrind run: clean start-up, loop and quit"
