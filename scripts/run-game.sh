#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on data/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build/release -j "$(nproc)"
if [ -x build/release/app/quendal ]; then
  cd data && exec ../build/release/app/quendal "$@"
fi
echo "The game executable is not built yet; the libraries and tools are in build/release."
