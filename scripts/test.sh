#!/usr/bin/env bash
# Installs what is missing, then, each step failing the whole run:
# 0. checks that the C++ files changed since the tree was last formatted follow .clang-format
#    (scripts/check-format.sh);
# 1. builds everything with clang, AddressSanitizer and UBSan (build/asan), starts the game in data/
#    as scripts/run-game.sh does and ends it (its logs stay there, as after a player's game), and
#    runs the whole suite;
# 2. builds the tests of the libraries that use threads with ThreadSanitizer (build/tsan) and
#    runs those;
# 3. builds everything optimised, without sanitizers and without the SDL2 back end
#    (build/rel, RelWithDebInfo) and runs the whole suite there too: what only an optimiser
#    breaks, and the program as it is built where SDL2 is missing. The game's run under
#    valgrind is one of its tests (valgrind cannot run sanitized programs);
# 4. fuzzes every harness for a few seconds (scripts/fuzz.sh; FUZZ_SECONDS each, default 5).
# Each step prints its wall time. With ccache installed every build goes through it.
# The ASan, optimised and fuzzing builds are unity builds (libraries and test executables compile
# in batches of eight files) and the test executables share one precompiled header
# (tests/support/test_pch.h); the ThreadSanitizer build compiles the libraries file by file, so a
# library file that only compiles because a file before it in its batch included what it needs
# still fails the run.
# The sanitized and fuzzing builds link the project's libraries shared: linked statically, their
# hundred executables come to over 20 GB of disk, more than a CI machine has to spare.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-5}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# Tests never need a display or a sound device.
export QUENDAL_HEADLESS=1
unset DISPLAY

launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# The ASan build compiles with clang: at -O0 with the sanitizers' instrumentation it takes half of
# GCC's time for the same file. The ThreadSanitizer and optimised builds stay on GCC, so both
# compilers' warnings are seen on every run (clang's ThreadSanitizer runtime links its own
# operator new whole, which the sound tests' allocation counter replaces).
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

# Line tables are all a sanitizer report, a backtrace or valgrind needs; full debug info makes
# every compile and link of the four builds slower and their files larger.
debug_flags=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
rel_flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

# Each step line says the wall time and the processor time (user + system, every process the
# script waited for) spent since the run started, so a CI log shows where its minutes go.
# `times` must run in this shell: in a pipe or $(...) it would run in a subshell, which has
# waited for nobody and reports zero.
# Every ctest bound below is a hang's bound, not a speed check: on a machine loaded with several
# processes per processor a sanitized shard that takes 40 s alone takes five minutes.
test_bound=900

step_started=$SECONDS
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
step() {
  times > "$times_file"
  local cpu
  cpu=$(tail -n 1 "$times_file" | awk '{ split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }')
  echo "== test.sh: $1 (after $((SECONDS - step_started)) s, $cpu s of processor time)"
}

# play_in_data GAME: what `scripts/run-game.sh` leaves behind, before the suites run. The game
# is started headless in data/, as that script starts it, with per-user folders of its own, and
# ended by SIGINT once its start-up is done; its logs (quendal.log, game_log.html, ignored by git)
# stay in data/, as a player's would. The suites must pass with them there: their runs copy the
# game's data, not what a game left beside it.
play_in_data() {
  local exe home pid started status=0
  exe=$(realpath "$1")
  home=$(mktemp -d)
  mkdir -p "$home/runtime"
  (cd data && exec env QUENDAL_HEADLESS=1 XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" "$exe") \
    > "$home/out" 2>&1 &
  pid=$!
  # Its own output, not data/quendal.log, tells that start-up is done: an older log may be there.
  started=$SECONDS
  until grep -q 'back end' "$home/out"; do
    if ! kill -0 "$pid" 2> /dev/null || (( SECONDS - started > test_bound )); then
      kill -KILL "$pid" 2> /dev/null || true
      break
    fi
    sleep 0.1
  done
  kill -INT "$pid" 2> /dev/null || true
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ] || ! grep -q 'QD: Init finished' data/quendal.log; then
    echo "the game run in data/ did not end cleanly (exit status $status)"
    cat "$home/out"
    rm -rf "$home"
    return 1
  fi
  rm -rf "$home"
}

step "formatting of the C++ files changed since the tree was formatted"
bash scripts/check-format.sh

step "AddressSanitizer and UBSan: build, a game run in data/, whole suite"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined \
      -DBUILD_BENCHMARKS=ON -DBUILD_SHARED_LIBS=ON -DCMAKE_UNITY_BUILD=ON "${clang[@]}" "${debug_flags[@]}" "${launcher[@]}"
cmake --build build/asan -j "$jobs"
play_in_data build/asan/app/quendal
ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout "$test_bound"

# Test executables of the libraries that run threads of their own. app_tests needs nearly every
# library: compiled file by file here, they show a missing include that a unity batch hides. The
# test executables' own files compile in batches with the shared precompiled header, as in the
# other builds.
step "ThreadSanitizer: build file by file, the thread tests"
tsan_tests=$(grep -v '^#' scripts/tsan-tests.txt | xargs)
if [ -n "$tsan_tests" ]; then
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=thread -DBUILD_SDL=OFF \
        -DCMAKE_UNITY_BUILD=OFF -DUNITY_BUILD_TESTS=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=OFF \
        "${debug_flags[@]}" "${launcher[@]}"
  # shellcheck disable=SC2086
  cmake --build build/tsan -j "$jobs" --target $tsan_tests
  label_regex=$(echo "$tsan_tests" | tr ' ' '|')
  # ThreadSanitizer makes these five to fifteen times slower; on a loaded machine a shard of 30
  # tests then takes minutes. The bound is there for a hang only.
  ctest --test-dir build/tsan -j "$jobs" --output-on-failure --timeout "$test_bound" -L "^(${label_regex})\$"
fi

step "fuzzing every harness, $fuzz_seconds s each"
JOBS=$jobs bash scripts/fuzz.sh all "$fuzz_seconds"

# The game under valgrind is a test of this build; it runs on its own first, so that a machine
# without valgrind fails here instead of skipping it. The whole suite of this build comes last, so
# the run ends on ctest's summary.
step "RelWithDebInfo without SDL2: build, the game under valgrind, whole suite"
cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SDL=OFF -DBUILD_BENCHMARKS=OFF \
      -DCMAKE_UNITY_BUILD=ON "${rel_flags[@]}" "${launcher[@]}"
cmake --build build/rel -j "$jobs"
ctest --test-dir build/rel --output-on-failure --timeout "$test_bound" --no-tests=error -R '^quendal\.ValgrindRunIsClean$'
ctest --test-dir build/rel -j "$jobs" --output-on-failure --timeout "$test_bound" -E '^quendal\.ValgrindRunIsClean$'
step "done"
