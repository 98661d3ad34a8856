#!/usr/bin/env bash
# Runs widget_kit_viewer headless on a copy of data/ (the application writes its log and
# settings beside it) and checks that it wrote its picture.
#   viewer_test.sh VIEWER DATA_FOLDER OUT.png
set -euo pipefail
viewer=$1
data=$2
out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=SCRIPTDIR/../../tests/support/game_data.sh
source "$(dirname "$0")/../../tests/support/game_data.sh"
copy_game_data "$data" "$work/data"
cd "$work/data"
XDG_DATA_HOME="$work/user" QUENDAL_HEADLESS=1 "$viewer" "$out"
test -s "$out"
