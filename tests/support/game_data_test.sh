#!/usr/bin/env bash
# game_data_test.sh: copy_game_data (game_data.sh) copies a data folder's data and leaves out
# everything a run of the game wrote beside it. Every name of run_outputs.txt is planted in a
# small data folder, as files and as folders, among entries that are data (hidden ones, names
# that only start or end like an output, a folder of clips, a link, a name with a blank), and
# the copy must hold exactly the data, whole.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=SCRIPTDIR/game_data.sh
source "$here/game_data.sh"

fail() { echo "FAIL: $1"; exit 1; }

data=$work/data
mkdir -p "$data/movies" "$data/levels/sub"
echo '<Levels/>' > "$data/levels.xml"
echo 'clip' > "$data/movies/exit_night.avi"
echo 'level' > "$data/levels/sub/a.xml"
echo 'hidden' > "$data/.hidden"
echo 'dots' > "$data/..dots"
echo 'blank' > "$data/name with blank.txt"
echo 'near' > "$data/quendal.log.txt"
echo 'near' > "$data/old_crash.dmp"
echo 'near' > "$data/profiles_old"
ln -s levels.xml "$data/link.xml"
# A run's outputs in the data folder: a file for each name, and the same names as folders
# holding a file (a profiles folder, the per-user folder beside the data).
mapfile -t outputs < <(grep -v -e '^#' -e '^$' "$here/run_outputs.txt")
(( ${#outputs[@]} > 0 )) || fail "no names in run_outputs.txt"
expected=$(cd "$data" && find . -mindepth 1 | LC_ALL=C sort)
for round in file folder; do
  rm -rf "$work/copy"
  for name in "${outputs[@]}"; do
    rm -rf "${data:?}/$name"
    if [ "$round" = file ]; then
      echo 'written by a run' > "$data/$name"
    else
      mkdir -p "$data/$name/inner"
      echo 'written by a run' > "$data/$name/inner/left.txt"
    fi
  done
  copy_game_data "$data" "$work/copy" || fail "copy_game_data failed ($round)"
  got=$(cd "$work/copy" && find . -mindepth 1 | LC_ALL=C sort)
  [ "$got" = "$expected" ] || fail "the copy ($round outputs) differs from the data:
$(diff <(echo "$expected") <(echo "$got") || true)"
  # Whole and unchanged, the link a link.
  for entry in levels.xml movies/exit_night.avi levels/sub/a.xml .hidden ..dots "name with blank.txt" \
    quendal.log.txt old_crash.dmp profiles_old; do
    cmp -s "$data/$entry" "$work/copy/$entry" || fail "$entry is not copied whole ($round)"
  done
  [ -L "$work/copy/link.xml" ] || fail "the link is not copied as a link ($round)"
done

# A missing list or data folder is an error, not an empty copy.
( game_data_outputs_list=$work/missing.txt; copy_game_data "$data" "$work/none" 2> /dev/null ) &&
  fail "a missing list of outputs was not refused"
( copy_game_data "$work/no-data" "$work/none" 2> /dev/null ) && fail "a missing data folder was not refused"
echo "ok: ${#outputs[@]} run outputs left out, as files and as folders"
