# shellcheck shell=bash
# Sourced by the scripts that run the game on a copy of data/ (bash).
#
# copy_game_data FROM TO: copies the game's data folder FROM into TO (made when missing):
# everything of FROM's top level but what a run of the game writes there beside the data
# (tests/support/run_outputs.txt: its logs, a crash report, ...). A game played in data/ leaves
# its log there, and a run that waits for a line of its own log must not find the old one.
game_data_outputs_list=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/run_outputs.txt

copy_game_data() {
  local from=$1 to=$2 name entry
  local -A outputs=()
  [ -r "$game_data_outputs_list" ] || { echo "copy_game_data: no $game_data_outputs_list" >&2; return 1; }
  while IFS= read -r name; do
    [[ -z $name || $name == \#* ]] || outputs[$name]=1
  done < "$game_data_outputs_list"
  [ -d "$from" ] || { echo "copy_game_data: no folder $from" >&2; return 1; }
  mkdir -p "$to"
  # Every entry of the top level, hidden ones too.
  for entry in "$from"/* "$from"/.[!.]* "$from"/..?*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    name=${entry##*/}
    [ -z "${outputs[$name]:-}" ] || continue
    cp -a "$entry" "$to/" || return 1
  done
}
