#!/usr/bin/env bash
# Regenerates the seed corpus: archives written by the pak builder, and broken copies of them.
# usage: make_corpus.sh PAK_BUILDER   (the built tools/pak_builder executable)
set -euo pipefail
builder=${1:?usage: make_corpus.sh PAK_BUILDER}
here=$(cd "$(dirname "$0")" && pwd)
out=$here/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
key=0xF7

# patch FILE OFFSET BYTE...: overwrites plain bytes (given in hex), scrambled as the format stores them.
patch() {
  local file=$1 offset=$2; shift 2
  for byte in "$@"; do
    printf "$(printf '\\%03o' $(( 0x$byte ^ key )))" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
    offset=$((offset + 1))
  done
}

mkdir -p "$work/small/sub" "$work/empty" "$out"
printf 'hello\r\nworld\n' > "$work/small/a.txt"
printf 'nested' > "$work/small/sub/b.bin"
: > "$work/small/sub/zero"
"$builder" build "$work/small" "$out/valid_small.pak"
"$builder" build "$work/empty" "$out/valid_empty.pak"

# The first record starts at offset 8: flags, length 5, "a.txt", size at 15..18, time at 19..26.
: > "$out/empty_file.pak"
head -c 20 "$out/valid_small.pak" > "$out/truncated_index.pak"
size=$(stat -c %s "$out/valid_small.pak")
head -c $((size - 3)) "$out/valid_small.pak" > "$out/truncated_data.pak"
cp "$out/valid_small.pak" "$out/wrong_magic.pak";   patch "$out/wrong_magic.pak" 0 C1
cp "$out/valid_small.pak" "$out/wrong_version.pak"; patch "$out/wrong_version.pak" 4 01
cp "$out/valid_small.pak" "$out/size_4gib.pak";     patch "$out/size_4gib.pak" 15 FF FF FF FF
cp "$out/valid_small.pak" "$out/size_2gib.pak";     patch "$out/size_2gib.pak" 15 00 00 00 80
head -c $(( $(stat -c %s "$out/valid_empty.pak") - 1 )) "$out/valid_empty.pak" > "$out/no_end_mark.pak"
# Two sizes of 2 GiB - 1: each fits alone, their sum wraps a 32-bit running offset.
cp "$out/valid_small.pak" "$out/offset_overflow.pak"
patch "$out/offset_overflow.pak" 15 FF FF FF 7F
second=$((8 + 1 + 1 + 5 + 4 + 8))          # record of "sub\b.bin"
patch "$out/offset_overflow.pak" $((second + 2 + 9)) FF FF FF 7F
cp "$out/valid_small.pak" "$out/name_past_end.pak"; patch "$out/name_past_end.pak" 9 FF
ls -l "$out"
