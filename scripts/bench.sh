#!/usr/bin/env bash
# Builds the benchmarks in an optimised build and runs them all, in the run folder
# build/bench/run, so that whatever they write (the HTML log) stays out of the tree.
# JOBS sets the build's parallel jobs (default: every processor); TASKSET pins every run to one
# core (TASKSET="taskset -c 5"), so that the ratios taken within a run hold on a shared machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=ON
cmake --build build/bench -j "${JOBS:-$(nproc)}"
mkdir -p build/bench/run
find "$root/build/bench/bench" -type f -executable -name '*_bench' | sort |
  while read -r b; do (cd build/bench/run && ${TASKSET:-} "$b" "$@"); done
