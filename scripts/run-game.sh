#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on data/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build/release -j "$(nproc)"
mkdir -p data
cd data && exec ../build/release/app/quendal "$@"
