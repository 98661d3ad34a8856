#!/usr/bin/env bash
# Runs match3_sim headless on a copy of data/ (the application writes its log and settings
# beside it) over the sample level and checks that it played it through and wrote frames.
#   sim_test.sh SIMULATOR DATA_FOLDER OUT_PREFIX
set -euo pipefail
sim=$1
data=$2
out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=SCRIPTDIR/../../tests/support/game_data.sh
source "$(dirname "$0")/../../tests/support/game_data.sh"
copy_game_data "$data" "$work/data"
cd "$work/data"
XDG_DATA_HOME="$work/user" QUENDAL_HEADLESS=1 "$sim" minigames/match3/sample_many.xml "$out" 2000 1 | tee "$work/summary.txt"
grep -q "4 of 4 pieces home" "$work/summary.txt"
ls "$out"_*.png > /dev/null
