#!/usr/bin/env bash
# Runs the real executable without a display, as a new user or CI meets it:
# - headless, asked for or because no display opens (SDL's offscreen and dummy drivers count as
#   none); a SIGINT ends the run (without the exit screen) and the settings are saved, but the
#   window and screen-mode settings are left as they were;
# - started in a folder, it reads ("main.pak") and writes (its logs) there;
# - it starts the game on a copy of data/ in the order of its start-up ("QD: Init finished" last
#   in the product log), and its switches are the game's: other words change nothing.
set -euo pipefail
exe=$1
pak_builder=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data
unset DISPLAY WAYLAND_DISPLAY QUENDAL_HEADLESS SDL_VIDEODRIVER
settings=$work/data/Harrowpitcher/Moorglimse/settings.ini
fail() { echo "$1"; shift; for f in "$@"; do echo "--- $f"; cat "$f" || true; done; exit 1; }
# shellcheck source=SCRIPTDIR/../support/game_data.sh
source "$(dirname "$0")/../support/game_data.sh"

# Runs the game in $work/game until a SIGINT, with the given environment (and, after "--", the
# given command-line words).
run() {
  local log=$1; shift
  local env=() args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do env+=("$1"); shift; done
  [ $# -gt 0 ] && shift && args=("$@")
  mkdir -p "$(dirname "$settings")"
  printf '[settings]\nScreenMode=dw:0\nPreferredX=dw:77\nPreferredY=dw:66\n' > "$settings"
  # The runs share the game's folder: what the checks read of its logs must be this run's.
  rm -f "$work/game/quendal.log" "$work/game/game_log.html"
  (cd "$work/game" && exec env "${env[@]}" "$exe" "${args[@]}") > "$log" 2>&1 &
  local pid=$!
  # A signal sent before the program blocks it would be lost (a background job of a script starts
  # with SIGINT ignored), so wait for the line it prints once start-up is done.
  for _ in $(seq 600); do
    grep -q 'back end' "$log" && break
    sleep 0.1
  done
  kill -INT "$pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status" "$log"
  grep -q 'headless back end' "$log" || fail "not headless" "$log"
  grep -q '^InProgress=dw:0$' "$settings" || fail "settings not saved" "$settings"
  grep -q '^ScreenMode=dw:0$' "$settings" || fail "screen mode changed" "$settings" "$log"
  grep -q '^PreferredX=dw:77$' "$settings" || fail "window position changed" "$settings"
  ! grep -q 'WideScreenMode' "$settings" || fail "screen setting written" "$settings"
  grep -q '^tpt=dw:' "$settings" || fail "play time not saved" "$settings"
  grep -q '^fstart=dw:0$' "$settings" || fail "first start not saved" "$settings"
  grep -q 'QD: Init finished' "$work/game/quendal.log" || fail "start-up did not finish" "$work/game/quendal.log"
}

# The game's data, and a damaged archive in the start folder: the game reports it in the log of
# that folder.
mkdir -p "$work/game" "$work/pak"
copy_game_data "$(dirname "$0")/../../data" "$work/game"
head -c 4000 /dev/zero > "$work/pak/big.bin"
"$pak_builder" build "$work/pak" "$work/game/main.pak" > /dev/null
truncate -s 200 "$work/game/main.pak"

run "$work/asked.log" QUENDAL_HEADLESS=1
# Read and written where it was started, not in the executable's folder.
[ -f "$work/game/quendal.log" ] || fail "no product log in the start folder" "$work/asked.log"
grep -q 'main.pak' "$work/game/game_log.html" || fail "main.pak of the start folder not read" "$work/game/game_log.html"

run "$work/nodisplay.log"
run "$work/offscreen.log" SDL_VIDEODRIVER=offscreen
run "$work/dummy.log" SDL_VIDEODRIVER=dummy

# The game's own switches are read anywhere in the command line; the framework's are never read,
# so unknown words change nothing.
run "$work/words.log" QUENDAL_HEADLESS=1 -- -bogus=1 --help
grep -q 'QD: Init finished' "$work/game/quendal.log" || fail "unknown words stopped the start-up" "$work/game/quendal.log"

# Started in a folder without the game's data, it says so (naming the folder) and fails.
mkdir -p "$work/empty"
status=0
(cd "$work/empty" && exec env QUENDAL_HEADLESS=1 "$exe") > "$work/empty.log" 2>&1 || status=$?
[ "$status" -eq 3 ] || fail "no-data exit status $status" "$work/empty.log"
grep -q "^FATAL ERROR: No game data in $work/empty" "$work/empty.log" || fail "no-data message" "$work/empty.log"

# With a data folder that cannot be written, the player is told once, on standard error.
: > "$work/not-a-folder"
(cd "$work/game" && exec env QUENDAL_HEADLESS=1 XDG_DATA_HOME="$work/not-a-folder" "$exe") > "$work/unsaved.log" 2>&1 &
pid=$!
for _ in $(seq 600); do
  grep -q 'back end' "$work/unsaved.log" && break
  sleep 0.1
done
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "unsaved run exit status $status" "$work/unsaved.log"
[ "$(grep -c '^Not saved: ' "$work/unsaved.log")" -eq 1 ] || fail "save failure not told once" "$work/unsaved.log"
