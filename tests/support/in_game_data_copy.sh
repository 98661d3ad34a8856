#!/usr/bin/env bash
# in_game_data_copy.sh DATA COMMAND [ARGS...]: runs COMMAND in a temporary copy of the game's data
# folder DATA (copy_game_data, tests/support/game_data.sh) and removes the copy afterwards, with
# COMMAND's exit status. For the tools whose tests read the game's data by relative paths: what
# they write in their working folder (the game log) stays out of the source tree.
set -euo pipefail
data=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=SCRIPTDIR/game_data.sh
source "$(dirname "$0")/game_data.sh"
copy_game_data "$data" "$work/data"
cd "$work/data"
"$@"
