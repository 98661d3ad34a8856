#!/usr/bin/env bash
# random-play.sh [SEED] [SECONDS]: the random-input run of the whole game (tests/app/
# random_play_test.cpp) for longer than CTest's: random clicks, drags and keys mixed with the
# story's players, from a first start with the pet on, for SECONDS of game time (default 1800)
# from SEED (default: a new one, printed), or until the story is over. Builds app_tests in the
# AddressSanitizer and UBSan build (build/asan) when it is missing or stale, then runs the one test
# there; BUILD_DIR names another configured build (build/rel runs several times faster). A failure
# names the seed and the level; the same seed gives the same input again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seed=${1:-$(( (RANDOM << 15) | RANDOM ))}
seconds=${2:-1800}
case "$seed$seconds" in
  *[!0-9]*) echo "usage: $0 [SEED] [SECONDS] (whole numbers)" >&2; exit 2 ;;
esac

jobs=${JOBS:-3}
build=${BUILD_DIR:-build/asan}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Tests never need a display or a sound device.
export QUENDAL_HEADLESS=1
unset DISPLAY

if [ "$build" != build/asan ] && [ ! -f "$build/build.ninja" ]; then
  echo "random-play.sh: $build is not a configured build" >&2
  exit 2
fi
if [ ! -f build/asan/build.ninja ] && [ "$build" = build/asan ]; then
  launcher=()
  if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined \
        -DBUILD_BENCHMARKS=ON -DBUILD_SHARED_LIBS=ON -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 "${launcher[@]}"
fi
cmake --build "$build" -j "$jobs" --target app_tests

echo "random-play.sh: seed $seed, $seconds s of game time"
# Every test runs in a sandbox folder of its own (tests/support/test_main.cpp).
RANDOM_PLAY_SEED=$seed RANDOM_PLAY_SECONDS=$seconds \
  "$build"/tests/app/app_tests --gtest_filter='RandomPlay.*' --gtest_also_run_disabled_tests
