#!/usr/bin/env bash
# make_videos_test.sh SCRIPT: tools/video_gen/make_videos.sh, as every build folder runs it into
# the one data/movies/ a game may be playing from:
# - two runs at once leave every clip whole at every moment (a watcher reads the folder all along:
#   no clip is ever missing or shorter than it is whole), and the clip that differed is replaced
#   by a new file, so that a reader holding the old one open reads it whole, byte for byte;
# - a run whose clips are already what it would write leaves them alone (mtimes unchanged);
# - no temporary file stays behind, also after a run that is stopped half-way.
# The encoder is a stand-in (FFMPEG): it writes a clip of fixed bytes, named by its arguments and
# by FAKE_CLIP_KIND, slowly and in pieces, truncating first as ffmpeg's -y does, so that a clip
# written in place is caught short.
set -euo pipefail
script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }

cat > "$work/ffmpeg" << 'EOF'
#!/usr/bin/env bash
out=${!#}
block="${FAKE_CLIP_KIND:-} ${*:1:$#-1}"
block=${block:0:256}
while (( ${#block} < 256 )); do block="$block."; done
for _ in 1 2 3 4; do block=$block$block$block$block; done
: > "$out"
for _ in 1 2 3 4; do
  printf '%s' "$block" >> "$out"
  sleep 0.05
done
EOF
chmod +x "$work/ffmpeg"
export FFMPEG=$work/ffmpeg
whole=$((4 * 256 * 256))
clips=(sample.avi final.avi tamag.avi workshop.avi exit_night.avi)
movies=$work/data/movies

times() { for c in "${clips[@]}"; do stat -c '%n %.9Y' "$movies/$c"; done; }
no_temporaries() {
  local left
  left=$(find "$1" -name '*.tmp.avi')
  [ -z "$left" ] || fail "temporary files left: $left"
}

# A first run: every clip whole.
bash "$script" data "$work/data"
for c in "${clips[@]}"; do
  [ "$(stat -c %s "$movies/$c")" -eq "$whole" ] || fail "$c not whole after the first run"
done
no_temporaries "$work/data"

# One clip stale (what an older script wrote), then two runs at once under a watcher.
FAKE_CLIP_KIND=older bash "$script" data "$work/older"
cp "$work/older/movies/workshop.avi" "$movies/workshop.avi"
bash "$script" data "$work/expected"
expected=$(sha256sum < "$work/expected/movies/workshop.avi")
# A game playing the stale clip holds it open meanwhile: it must go on reading the old clip
# whole, so the new one must be a new file under the name, never written into the old one.
stale=$(sha256sum < "$movies/workshop.avi")
exec 3< "$movies/workshop.avi"
held=$(stat -L -c %i /dev/fd/3)
bash "$script" data "$work/data" &
first=$!
bash "$script" data "$work/data" &
second=$!
paths=("${clips[@]/#/$movies/}")
all_whole=$(printf "$whole %s\n" "${paths[@]}")
seen=0
while kill -0 "$first" 2> /dev/null || kill -0 "$second" 2> /dev/null; do
  sizes=$(stat -c '%s %n' "${paths[@]}" 2> /dev/null || true)
  if [ "$sizes" != "$all_whole" ]; then
    kill "$first" "$second" 2> /dev/null || true
    wait || true
    fail "a clip was missing or short while the runs wrote: $sizes"
  fi
  seen=$((seen + 1))
done
wait "$first" || fail "the first concurrent run failed"
wait "$second" || fail "the second concurrent run failed"
(( seen > 5 )) || fail "the watcher looked only $seen times"
[ "$(sha256sum < "$movies/workshop.avi")" = "$expected" ] || fail "the stale clip was not replaced"
[ "$(stat -c %i "$movies/workshop.avi")" != "$held" ] || fail "the stale clip was rewritten in place, not replaced by a new file"
[ "$(sha256sum <&3)" = "$stale" ] || fail "the clip held open while the runs wrote did not read back whole as it was"
exec 3<&-
no_temporaries "$work/data"

# Run again: nothing rewritten.
before=$(times)
sleep 0.05
bash "$script" data "$work/data"
[ "$(times)" = "$before" ] || fail "a second run with the same inputs rewrote clips: $before / $(times)"
no_temporaries "$work/data"

# A run stopped half-way (a build interrupted) leaves no temporary file and its clips whole.
FAKE_CLIP_KIND=newer bash "$script" data "$work/data" &
run=$!
until find "$movies" -name '*.tmp.avi' | grep -q .; do
  kill -0 "$run" 2> /dev/null || fail "the run ended before it wrote a clip"
  sleep 0.01
done
kill -TERM "$run"
wait "$run" || true
no_temporaries "$work/data"
for c in "${clips[@]}"; do
  [ "$(stat -c %s "$movies/$c")" -eq "$whole" ] || fail "$c not whole after the stopped run"
done
echo "ok: $seen looks at the clips during two concurrent runs"
