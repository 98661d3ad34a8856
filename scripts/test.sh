#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UBSan and runs the
# whole test suite; then builds the tests of the libraries that use threads with
# ThreadSanitizer and runs those; then runs the game itself under valgrind from a plain build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

jobs=${JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# Tests never need a display or a sound device.
export QUENDAL_HEADLESS=1
unset DISPLAY

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined \
      -DBUILD_BENCHMARKS=ON
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 300

# Test executables of the libraries that run threads of their own.
tsan_tests=$(cat scripts/tsan-tests.txt | grep -v '^#' | xargs)
if [ -n "$tsan_tests" ]; then
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=thread -DBUILD_SDL=OFF
  # shellcheck disable=SC2086
  cmake --build build/tsan -j "$jobs" --target $tsan_tests
  label_regex=$(echo "$tsan_tests" | tr ' ' '|')
  ctest --test-dir build/tsan -j "$jobs" --output-on-failure --timeout 300 -L "^(${label_regex})\$"
fi

# The real executable, started and quit headless under valgrind: a plain Debug build of just
# the game (valgrind cannot run sanitized programs), through its CTest test.
cmake -S . -B build/valgrind -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF
cmake --build build/valgrind -j "$jobs" --target quendal
ctest --test-dir build/valgrind --output-on-failure --timeout 300 --no-tests=error -R '^quendal\.ValgrindRunIsClean$'
