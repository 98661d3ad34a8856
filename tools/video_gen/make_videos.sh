#!/usr/bin/env bash
# Writes the video clips the tests and the sample game use. They are generated, never committed.
#   make_videos.sh tests OUT_DIR   the test clips (see tools/README.md)
#   make_videos.sh data DATA_DIR   DATA_DIR/movies/: sample.avi (the story cut-scene), tamag.avi
#                                  (the pet's call), workshop.avi (Demo_B's screen), exit_night.avi
#                                  (the exit screen), final.avi (the closing video)
# Without the ffmpeg program it warns and writes nothing; the tests that need a clip then skip.
set -eu

mode=${1:?mode}
out=${2:?output folder}
FFMPEG=${FFMPEG:-ffmpeg}

if ! command -v "$FFMPEG" >/dev/null 2>&1; then
  echo "warning: ffmpeg not found: video clips not generated (install Debian's ffmpeg)" >&2
  exit 0
fi

# The encoders split their work among as many threads as the machine has processors (plus one),
# and the split changes the clip's bytes, so the frames that tests compare with reviewed pictures
# changed with the machine. A fixed count, the one an 8-processor machine picks and the reviewed
# pictures were taken with, makes every machine write the same clips (on a single processor the
# encoder takes no threads, and the B-frame test clip, whose test reads no exact pixel, differs).
ff() { "$FFMPEG" -nostdin -hide_banner -loglevel error -y -threads 9 "$@"; }

# A clip is written under a temporary name beside its place and then renamed into place: the
# game (or a copy of its data) may be reading the folder while another build writes it, and a
# clip truncated by a rewrite under it would be missing or short. A clip that already holds what
# would be written is left alone, mtime and all. The temporary name keeps the ".avi" ending,
# from which ffmpeg takes the container, and is removed on any way out.
temps=()
trap 'rm -f "${temps[@]}"' EXIT
trap 'exit 130' INT TERM HUP
# temp_for FINAL: a fresh temporary name for FINAL, in the variable "tmp".
temp_for() {
  local base=${1##*/}
  tmp=${1%/*}/.${base%.avi}.$$.$RANDOM.tmp.avi
  temps+=("$tmp")
}
# settle TMP FINAL: TMP takes FINAL's place unless FINAL already holds the same bytes.
settle() {
  if cmp -s "$1" "$2"; then
    rm -f "$1"
  else
    mv -f "$1" "$2"
  fi
}
# clip FINAL ARGS...: ffmpeg ARGS writing FINAL.
clip() {
  local final=$1 tmp
  shift
  temp_for "$final"
  ff "$@" "$tmp"
  settle "$tmp" "$final"
}

case "$mode" in
tests)
  mkdir -p "$out"
  # Lossless, 64 x 48, 25 fps, 2 s: red = frame number x 5, green = 40, blue = 200, so one pixel
  # names the frame shown. GBR planes and an RGB pixel format keep the colour exact; every frame
  # is a key frame, so a seek lands on the frame asked for.
  clip "$out/numbered.avi" -f lavfi -i "color=c=black:s=64x48:r=25:d=2,format=gbrp,geq=r='N*5':g=40:b=200" \
     -c:v ffv1 -g 1 -pix_fmt bgr0
  # MPEG-4 Part 2 with B-frames, 32 x 32, 25 fps, 1 s: grey frames, the last one (frame 24) white.
  # The decoder holds the last frames back until it is drained.
  clip "$out/bframes.avi" -f lavfi -i "color=c=gray:s=32x32:r=25:d=1,format=yuv420p,geq=lum='if(eq(N,24),255,64)':cb=128:cr=128" \
     -c:v mpeg4 -bf 2 -qscale:v 2
  # The first stream audio, the second video.
  clip "$out/audio_first.avi" -f lavfi -i "sine=frequency=440:duration=1" -f lavfi -i "color=c=blue:s=32x32:r=25:d=1" \
     -map 0:a -map 1:v -c:a pcm_s16le -c:v ffv1
  # Sound only.
  clip "$out/audio_only.avi" -f lavfi -i "sine=frequency=440:duration=1" -c:a pcm_s16le
  # A plain cut-scene clip longer than a cut-scene's preload delay: MPEG-4 Part 2, one colour,
  # 320 x 240, 25 fps, 10 s.
  clip "$out/long.avi" -f lavfi -i "color=c=0x283048:s=320x240:r=25:d=10" -c:v mpeg4 -qscale:v 8
  # Damaged copies of the lossless clip: cut in the middle, and bytes overwritten in the payload.
  size=$(stat -c %s "$out/numbered.avi")
  temp_for "$out/truncated.avi"
  head -c $((size / 2)) "$out/numbered.avi" > "$tmp"
  settle "$tmp" "$out/truncated.avi"
  temp_for "$out/flipped.avi"
  cp "$out/numbered.avi" "$tmp"
  for offset in 300 2000 5000 9000 15000; do
    if [ "$offset" -lt "$size" ]; then
      printf '\xff\x00\xff\x00\xff\x00\xff\x00' | dd of="$tmp" bs=1 seek="$offset" conv=notrunc status=none
    fi
  done
  settle "$tmp" "$out/flipped.avi"
  temp_for "$out/text.avi"
  printf 'This is not a video.\n' > "$tmp"
  settle "$tmp" "$out/text.avi"
  ;;
data)
  mkdir -p "$out/movies"
  # Each clip is drawn from simple shapes: a still backdrop computed once (geq on one frame,
  # looped) with small moving pieces laid over it, so that the build stays quick.
  still() { echo "loop=loop=-1:size=1,trim=duration=$1,setpts=N/25/TB"; }

  # The story's cut-scene ("Sample Movie", under the credits of the final movie): a hollow at
  # night; the three lamps go out one by one, the tower clock keeps turning, and someone walks
  # in with a lantern. 320 x 240, 25 fps, 4 s.
  hill='gt(Y,182+10*sin(X/41)+5*sin(X/13))'
  post='lt(abs(X-40),2)*gt(Y,112)+lt(abs(X-100),2)*gt(Y,120)+lt(abs(X-270),2)*gt(Y,112)'
  tower='between(X,138,182)*between(Y,78,200)+lt(abs(X-160),(Y-46)*0.7)*between(Y,46,78)'
  moon='lt(hypot(X-282,Y-36),15)'
  hollow() { echo "if($hill,$1,if($tower,$2,if($post,$3,if($moon,$4,$5))))"; }
  hand='lt(abs((X-20)*cos(PI*T)+(Y-20)*sin(PI*T)),1.4)*between((X-20)*sin(PI*T)-(Y-20)*cos(PI*T),0,13)'
  face='lt(hypot(X-20,Y-20),16)'
  clip "$out/movies/sample.avi" -filter_complex "
    color=c=black:s=320x240:r=25:d=0.04,format=rgb24,
      geq=r='$(hollow 16 44 40 230 '10+16*Y/H')':g='$(hollow 26 38 40 226 '12+22*Y/H')':b='$(hollow 30 54 52 200 '40+50*Y/H')',
      $(still 4)[sky];
    color=c=black@0:s=48x48:r=25:d=0.04,format=rgba,
      geq=r=255:g=214:b=120:a='max(0,230-230*hypot(X-24,Y-24)/24)',$(still 4),split=3[g1][g2][g3];
    [sky][g1]overlay=x=16:y=88:enable='lt(t,0.7)'[a1];
    [a1][g2]overlay=x=76:y=96:enable='lt(t,1.1)'[a2];
    [a2][g3]overlay=x=246:y=88:enable='lt(t,1.5)'[a3];
    color=c=black@0:s=40x40:r=25:d=4,format=rgba,
      geq=r='if($face,if($hand,40,236),150)':g='if($face,if($hand,36,226),110)':b='if($face,if($hand,44,200),60)':a='if(lt(hypot(X-20,Y-20),19),255,0)'[clock];
    [a3][clock]overlay=x=140:y=84[a4];
    color=c=black@0:s=24x52:r=25:d=0.04,format=rgba,
      geq=r=92:g=74:b=118:a='if(lt(hypot(X-12,Y-8),7)+between(Y,14,52)*lt(abs(X-12),4+(Y-14)/5),255,0)',$(still 4)[walker];
    color=c=black@0:s=28x28:r=25:d=0.04,format=rgba,
      geq=r=255:g=200:b=110:a='max(0,255-255*hypot(X-14,Y-14)/14)',$(still 4)[lantern];
    [a4][walker]overlay=x='-30+36*(t-1.8)':y=154:enable='gte(t,1.8)'[a5];
    [a5][lantern]overlay=x='-14+36*(t-1.8)':y=172:enable='gte(t,1.8)'[out]" \
    -map "[out]" -c:v mpeg4 -qscale:v 4

  # The closing video ("FinalMovie", under its credits): dawn over the moor. The night lifts in
  # the first 2.5 s, the two walkers come over the ridge and stop, and the light stands over
  # the moor, pulsing once a second, so the stretch from 3 s to 5 s loops without a seam.
  # 320 x 240, 25 fps, 6 s.
  moor='gt(Y,168+8*sin(X/53)+4*sin(X/17))'
  ridge='gt(Y,150+22*sin((X+40)/70))*lt(X,150)'
  sun='lt(hypot(X-246,Y-150),30)'
  dawn() { echo "if($moor,$1,if($ridge,$2,if($sun,$3,$4)))"; }
  clip "$out/movies/final.avi" -filter_complex "
    color=c=black:s=320x240:r=25:d=0.04,format=rgb24,
      geq=r='$(dawn '70+30*Y/H' 96 255 '250-70*Y/H')':g='$(dawn '84+20*Y/H' 86 226 '150+10*Y/H')':b='$(dawn '60+10*Y/H' 92 150 '150-60*Y/H')',
      $(still 6)[land];
    color=c=0x0c1020:s=320x240:r=25:d=6,format=rgba,geq=r=12:g=16:b=32:a='255*max(0,0.85-0.34*T)'[night];
    [land][night]overlay[lit];
    color=c=black@0:s=40x40:r=25:d=6,format=rgba,
      geq=r=255:g=236:b=170:a='max(0,(170+80*sin(2*PI*T))*(1-hypot(X-20,Y-20)/20))'[light];
    [lit][light]overlay=x=196:y=104[a1];
    color=c=black@0:s=44x52:r=25:d=0.04,format=rgba,
      geq=r=40:g=34:b=52:a='if(lt(hypot(X-10,Y-8),6)+between(Y,13,52)*lt(abs(X-10),3+(Y-13)/6)+lt(hypot(X-32,Y-10),6)+between(Y,15,52)*lt(abs(X-32),3+(Y-15)/6),255,0)',$(still 6)[walkers];
    [a1][walkers]overlay=x='min(120,-44+66*t)':y=128[out]" \
    -map "[out]" -c:v mpeg4 -qscale:v 4

  # The pet's first cut-scene, played inside the phone's 4:3 screen: the caller on the phone,
  # the sound of the call rippling from it, and the little one peeking out of a market crate.
  # 256 x 192, 25 fps, 6 s.
  head='lt(hypot(X-92,(Y-70)/1.15),26)'
  hair='lt(hypot(X-90,(Y-62)*1.2),28)*lt(Y,60)'
  eye='lt(hypot(X-104,Y-68),2.5)'
  body='lt(hypot((X-92)/1.6,Y-190),62)'
  phone='between(X,114,126)*between(Y,52,92)'
  crate='between(X,150,236)*between(Y,132,192)'
  slat='between(X,150,236)*(lt(abs(Y-150),2)+lt(abs(Y-172),2))'
  call() { echo "if($phone,$1,if($eye,$1,if($hair,$2,if($head,$3,if($body,$4,if($slat,$5,if($crate,$6,$7)))))))"; }
  cavy='lt(hypot(X-13,Y-12),3)+lt(hypot(X-27,Y-12),3)'
  nose='lt(hypot(X-20,Y-20),3)'
  clip "$out/movies/tamag.avi" -filter_complex "
    color=c=black:s=256x192:r=25:d=0.04,format=rgb24,
      geq=r='$(call 40 92 236 96 120 168 '200-60*Y/H')':g='$(call 44 60 204 78 80 118 '150-50*Y/H')':b='$(call 52 44 170 122 44 70 '110-40*Y/H')',
      $(still 6)[room];
    color=c=black@0:s=60x60:r=25:d=6,format=rgba,
      geq=r=255:g=244:b=214:a='if(lt(abs(hypot(X,Y-30)-mod(T*40,60)),2)*lt(abs(Y-30),X*0.8),255*(1-mod(T*40,60)/60),0)'[waves];
    [room][waves]overlay=x=128:y=42[a1];
    color=c=black@0:s=40x34:r=25:d=0.04,format=rgba,
      geq=r='if($cavy,20,if($nose,230,176))':g='if($cavy,20,120)':b='if($cavy,20,if($nose,130,72))':a='if(lt(hypot((X-20)/1.3,Y-20),16),255,0)',
      $(still 6)[pet];
    [a1][pet]overlay=x=172:y='112-8*abs(sin(t*2.2))'[a2];
    [a2]drawbox=x=150:y=130:w=87:h=6:color=0x6e4a2c:t=fill[out]" \
    -map "[out]" -c:v mpeg4 -qscale:v 5

  # The workshop's screen ("Demo_B"): a gear turning beside three bars that fill, under a
  # scanning line. 320 x 240, 25 fps, 4 s.
  clip "$out/movies/workshop.avi" -filter_complex "
    color=c=0x10282a:s=320x240:r=25:d=4,format=rgb24,drawgrid=w=20:h=20:t=1:c=0x1c4a44,
      drawbox=x=190:y='200-100*min(1,t/3)':w=24:h='100*min(1,t/3)':color=0x6fd8c8:t=fill,
      drawbox=x=226:y='200-70*min(1,t/2)':w=24:h='70*min(1,t/2)':color=0xe0c060:t=fill,
      drawbox=x=262:y='200-130*min(1,t/3.6)':w=24:h='130*min(1,t/3.6)':color=0xd0706a:t=fill,
      drawbox=x=0:y='mod(t*80,240)':w=320:h=3:color=0x8ff0e0@0.25:t=fill[screen];
    color=c=black@0:s=120x120:r=25:d=4,format=rgba,
      geq=r=200:g=210:b=214:a='if(lt(hypot(X-60,Y-60),40+8*gt(cos(8*atan2(Y-60,X-60)+T*3),0))*gt(hypot(X-60,Y-60),14),255,0)'[gear];
    [screen][gear]overlay=x=40:y=60[out]" \
    -map "[out]" -c:v mpeg4 -qscale:v 4

  # The exit screen: a night over the hills, the stars twinkling, the house's windows going dark
  # one after the other. 320 x 240, 25 fps, 4 s.
  hills='gt(Y,175+12*sin(X/37)+6*sin(X/11))'
  crescent='lt(hypot(X-250,Y-52),22)*gt(hypot(X-241,Y-46),19)'
  house='between(X,60,130)*between(Y,150,196)+lt(abs(X-95),(Y-118)*1.3)*between(Y,118,150)'
  night() { echo "if($house,$1,if($hills,$2,if($crescent,$3,$4)))"; }
  clip "$out/movies/exit_night.avi" -filter_complex "
    color=c=black:s=320x240:r=25:d=0.04,format=rgb24,
      geq=r='$(night 42 14 236 '12+18*Y/H')':g='$(night 32 30 228 '16+26*Y/H')':b='$(night 48 26 190 '44+56*Y/H')',
      $(still 4)[sky];
    color=c=black@0:s=320x240:r=25:d=4,format=rgba,
      geq=r=255:g=250:b=220:a='if(lt(mod(X*73+Y*151,1499),3)*lt(Y,160),120+120*sin(T*3+X*0.7+Y),0)'[stars];
    [sky][stars]overlay[lit];
    [lit]drawbox=x=74:y=162:w=14:h=14:color=0xf0c860:t=fill:enable='lt(t,1.6)',
      drawbox=x=102:y=162:w=14:h=14:color=0xf0c860:t=fill:enable='lt(t,2.6)'[out]" \
    -map "[out]" -c:v mpeg4 -qscale:v 4
  ;;
*)
  echo "unknown mode $mode" >&2
  exit 2
  ;;
esac
