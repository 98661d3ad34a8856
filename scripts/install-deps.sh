#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the game need.
# Safe to run again: it only asks apt for what is missing.
set -euo pipefail

PACKAGES=(
  cmake g++ clang libclang-rt-14-dev clang-format ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libtinyxml-dev libboost-dev libboost-serialization-dev
  libpng-dev libjpeg-dev zlib1g-dev libopenjp2-7-dev libvorbisidec-dev libvorbis-dev libxmp-dev
  libbox2d-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg
  libsdl2-dev libx11-dev libxss-dev libpixman-1-dev xvfb
  fonts-dejavu-core libfreetype-dev valgrind
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
