#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (AddressSanitizer, UBSan, and libFuzzer's coverage
# instrumentation in every library) in build/fuzz and runs them.
#
#   scripts/fuzz.sh                  every harness, 60 seconds each
#   scripts/fuzz.sh NAME [SECONDS]   one harness (NAME as listed by "scripts/fuzz.sh list")
#   scripts/fuzz.sh all SECONDS      every harness, SECONDS each
#   scripts/fuzz.sh list             the harness names
#
# Each harness runs in build/fuzz/run/NAME on a copy of its corpus, so what the fuzzer adds
# never lands in the tree. A crash leaves crash-* (or leak-*, timeout-*) in that folder and
# makes the script end with an error; so does a harness that reports no coverage at all.
# JOBS sets the build jobs (default: every processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

which=${1:-all}
seconds=${2:-60}
jobs=${JOBS:-$(nproc)}
build=build/fuzz
export QUENDAL_HEADLESS=1
unset DISPLAY

if [ "$which" != list ]; then
  bash scripts/install-deps.sh
fi
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined \
      -DBUILD_FUZZERS=ON -DBUILD_SDL=OFF -DBUILD_BENCHMARKS=OFF -DBUILD_SHARED_LIBS=ON \
      -DCMAKE_UNITY_BUILD=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 "${launcher[@]}" >/dev/null
targets_file="$build/fuzz_targets.txt"

if [ "$which" = list ]; then
  cut -d' ' -f1 "$targets_file"
  exit 0
fi

# Harnesses whose corpus the normal test run replays but that "all" does not fuzz: the archive
# harnesses reach the serialization library's own readers, which size a string by a stored
# length before reading it (serialization/README.md), so fuzzing them finds that allocation at once.
replay_only=" scene_archive layer_archive level_archive state_archive "
selected=()
while read -r name corpus; do
  [ -n "$name" ] || continue
  if { [ "$which" = all ] && [[ "$replay_only" != *" $name "* ]]; } || [ "$which" = "$name" ]; then
    selected+=("$name $corpus")
  fi
done <"$targets_file"
if [ ${#selected[@]} -eq 0 ]; then
  echo "fuzz.sh: no harness named $which; known: $(cut -d' ' -f1 "$targets_file" | xargs)" >&2
  exit 2
fi

# shellcheck disable=SC2046
cmake --build "$build" -j "$jobs" --target $(printf '%s\n' "${selected[@]}" | cut -d' ' -f1 | sed 's/$/_fuzzer/')

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Third-party leaks on damaged input (fuzz/lsan.supp).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp}
# One harness: fuzzes it on a fresh copy of its corpus, prints its summary, and fails when it
# crashed or fuzzed nothing. Its output goes to a file of its own so parallel runs don't interleave.
fuzz_one() {
  local name=$1 corpus=$2 binary run coverage
  binary=$(find "$root/$build/fuzz" -type f -name "${name}_fuzzer" | head -n 1)
  # Absolute paths throughout: several harnesses change the working folder on their first
  # input (to load the sample level), after which a relative corpus or artifact path would
  # point at nothing and libFuzzer would stop with no input to work from.
  run="$root/$build/run/$name"
  rm -rf "$run/corpus"
  mkdir -p "$run/corpus"
  cp -r "$corpus"/. "$run/corpus/"
  # A harness folder may hold "libfuzzer_flags": more options for its runs, one line.
  local flags=()
  if [ -f "$corpus/../libfuzzer_flags" ]; then read -r -a flags <"$corpus/../libfuzzer_flags"; fi
  echo "== $name: $seconds s (log in $run/fuzz.log)"
  if ! (cd "$run" && "$binary" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 "${flags[@]}" \
        -artifact_prefix="$run/" -print_final_stats=1 "$run/corpus" >fuzz.log 2>&1); then
    echo "!! $name failed; see $run/fuzz.log and $run/crash-* $run/leak-* $run/timeout-*"
    return 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|#[0-9]+.*DONE)' "$run/fuzz.log" | tail -n 2 || true
  # A run that never saw its code covered fuzzed nothing, whatever its exit status says:
  # libFuzzer found no input to start from, or the reader is not instrumented.
  coverage=$(grep -oE ' cov: [0-9]+' "$run/fuzz.log" | tail -n 1 | grep -oE '[0-9]+' || true)
  if grep -q 'no interesting inputs were found' "$run/fuzz.log" || [ "${coverage:-0}" -eq 0 ]; then
    echo "!! $name fuzzed nothing (no coverage reported); see $run/fuzz.log"
    return 1
  fi
}

# Each harness is one process on one processor: run as many side by side as there are jobs,
# printing each one's summary when it ends.
failed=()
mkdir -p "$build/run"
running=0
for entry in "${selected[@]}"; do
  name=${entry%% *}
  corpus=${entry#* }
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "$build/run/$name.failed"
  (fuzz_one "$name" "$corpus" >"$build/run/$name.summary" 2>&1 || touch "$build/run/$name.failed"
   cat "$build/run/$name.summary") &
  running=$((running + 1))
done
wait
for entry in "${selected[@]}"; do
  name=${entry%% *}
  if [ -e "$build/run/$name.failed" ]; then failed+=("$name"); fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
  exit 1
fi
