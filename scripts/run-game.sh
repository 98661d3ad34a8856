#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on data/. JOBS sets how many build
# jobs run at once (default: every processor), as in scripts/test.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
jobs=${JOBS:-$(nproc)}
cmake --build build/release -j "$jobs"
mkdir -p data
cd data && exec ../build/release/app/quendal "$@"
