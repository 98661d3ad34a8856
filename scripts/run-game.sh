#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on data/. JOBS sets how many build
# jobs run at once (default: every processor), as in scripts/test.sh; with ccache installed the
# build goes through it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "${launcher[@]}"
jobs=${JOBS:-$(nproc)}
cmake --build build/release -j "$jobs"
mkdir -p data
cd data && exec ../build/release/app/quendal "$@"
