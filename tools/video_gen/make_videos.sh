#!/usr/bin/env bash
# Writes the video clips the tests and the sample game use. They are generated, never committed.
#   make_videos.sh tests OUT_DIR   the test clips (see tools/README.md)
#   make_videos.sh data DATA_DIR   DATA_DIR/movies/sample.avi and tamag.avi
# Without the ffmpeg program it warns and writes nothing; the tests that need a clip then skip.
set -eu

mode=${1:?mode}
out=${2:?output folder}
FFMPEG=${FFMPEG:-ffmpeg}

if ! command -v "$FFMPEG" >/dev/null 2>&1; then
  echo "warning: ffmpeg not found: video clips not generated (install Debian's ffmpeg)" >&2
  exit 0
fi

ff() { "$FFMPEG" -nostdin -hide_banner -loglevel error -y "$@"; }

case "$mode" in
tests)
  mkdir -p "$out"
  # Lossless, 64 x 48, 25 fps, 2 s: red = frame number x 5, green = 40, blue = 200, so one pixel
  # names the frame shown. GBR planes and an RGB pixel format keep the colour exact; every frame
  # is a key frame, so a seek lands on the frame asked for.
  ff -f lavfi -i "color=c=black:s=64x48:r=25:d=2,format=gbrp,geq=r='N*5':g=40:b=200" \
     -c:v ffv1 -g 1 -pix_fmt bgr0 "$out/numbered.avi"
  # MPEG-4 Part 2 with B-frames, 32 x 32, 25 fps, 1 s: grey frames, the last one (frame 24) white.
  # The decoder holds the last frames back until it is drained.
  ff -f lavfi -i "color=c=gray:s=32x32:r=25:d=1,format=yuv420p,geq=lum='if(eq(N,24),255,64)':cb=128:cr=128" \
     -c:v mpeg4 -bf 2 -qscale:v 2 "$out/bframes.avi"
  # The first stream audio, the second video.
  ff -f lavfi -i "sine=frequency=440:duration=1" -f lavfi -i "color=c=blue:s=32x32:r=25:d=1" \
     -map 0:a -map 1:v -c:a pcm_s16le -c:v ffv1 "$out/audio_first.avi"
  # Sound only.
  ff -f lavfi -i "sine=frequency=440:duration=1" -c:a pcm_s16le "$out/audio_only.avi"
  # Damaged copies of the lossless clip: cut in the middle, and bytes overwritten in the payload.
  size=$(stat -c %s "$out/numbered.avi")
  head -c $((size / 2)) "$out/numbered.avi" > "$out/truncated.avi"
  cp "$out/numbered.avi" "$out/flipped.avi"
  for offset in 300 2000 5000 9000 15000; do
    if [ "$offset" -lt "$size" ]; then
      printf '\xff\x00\xff\x00\xff\x00\xff\x00' | dd of="$out/flipped.avi" bs=1 seek="$offset" conv=notrunc status=none
    fi
  done
  printf 'This is not a video.\n' > "$out/text.avi"
  ;;
data)
  mkdir -p "$out/movies"
  ff -f lavfi -i "testsrc=size=320x240:rate=25:duration=4" -c:v mpeg4 -qscale:v 4 "$out/movies/sample.avi"
  # The pet's first cut-scene, played inside the phone's 4:3 screen.
  ff -f lavfi -i "testsrc2=size=256x192:rate=25:duration=6" -c:v mpeg4 -qscale:v 5 "$out/movies/tamag.avi"
  ;;
*)
  echo "unknown mode $mode" >&2
  exit 2
  ;;
esac
