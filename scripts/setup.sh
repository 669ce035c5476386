#!/usr/bin/env bash
# Installs every Debian package the build, the tools and the tests need.
# Idempotent: a second run installs nothing and returns quickly.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev python3 libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libjpeg62-turbo-dev libpng-dev libgif-dev libmpg123-dev
  g++-mingw-w64-i686-posix libz-mingw-w64-dev
  wine wine32:i386 wine64 g++-mingw-w64-x86-64-posix xvfb xdotool x11-utils fonts-wqy-microhei imagemagick
  nsis time coreutils ccache
  lame  # tests only: encodes the MP3 the sound tests decode
  xrestop  # bench/wine_soak.sh only: the X resources a playing screensaver holds
)

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  sudo_if_needed dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_if_needed apt-get update -qq
  sudo_if_needed apt-get install -y -qq "${missing[@]}" >/dev/null
elif [ "${need_update:-0}" = 1 ]; then
  sudo_if_needed apt-get update -qq
fi
echo "setup: all packages present"
