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

# A fresh desktop runs its daily package update in its first minutes, and apt refuses at once
# while another program holds its lock. Wait for that program, saying so, for a bounded time
# (APT_LOCK_WAIT seconds, default ten minutes), then give up with a message that says why.
lock_wait=${APT_LOCK_WAIT:-600}
lock_poll=${APT_LOCK_POLL:-5}
apt_get() {
  local started=$SECONDS told=0 status err
  err=$(mktemp)
  while true; do
    status=0
    $SUDO apt-get "$@" 2> "$err" || status=$?
    if [ "$status" -eq 0 ] || ! grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' "$err"; then
      cat "$err" >&2
      rm -f "$err"
      return "$status"
    fi
    if (( SECONDS - started >= lock_wait )); then
      cat "$err" >&2
      rm -f "$err"
      echo "install-deps.sh: another program has held the package manager's lock for ${lock_wait} s;" \
           "let it finish (or stop it), then run this again." >&2
      return "$status"
    fi
    if (( told == 0 )); then
      echo "install-deps.sh: another program (perhaps the system's automatic update) holds the" \
           "package manager's lock; waiting for it, at most ${lock_wait} s." >&2
      told=1
    fi
    sleep "$lock_poll"
  done
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
