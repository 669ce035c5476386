#!/usr/bin/env bash
# Makes the packages a Windows user downloads from the 32-bit programs, into build/package/:
#   varnex-flash-VERSION-win32-setup.exe  the setup program
#   varnex-flash-VERSION-win32.zip        the same programs with a read-me, for use without it
# The programs are built first when they are missing or out of date.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler_cache.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32

build=build/win32
out=build/package
version=$(sed -n 's/^!define VERSION "\(.*\)"$/\1/p' "$build/suite.nsh")
[ -n "$version" ] || { echo "package: no version in $build/suite.nsh" >&2; exit 1; }
name=varnex-flash-$version-win32
rm -rf "$out"
mkdir -p "$out"

bash package/make_setup.sh win32 "$build" "$out/$name-setup.exe"

stage=$out/$name
mkdir -p "$stage"
cp "$build/builder/win32/ombrix.exe" "$build/capture/win32/tovrin.exe" \
  "$build/splitter/win32/Splitter.exe" "$stage/"
scrstart=$(bash package/player_length.sh "$build/builder/win32/ombrix.exe")
# Notepad on older Windows reads UTF-8 only with a byte order mark, and lines only with CR LF.
{
  printf '\357\273\277'
  sed -e "s/@VERSION@/$version/g" -e "s/@SCRSTART@/$scrstart/g" package/README.txt.in |
    sed 's/$/\r/'
} >"$stage/README.txt"
(cd "$out" && python3 -m zipfile -c "$name.zip" "$name")
rm -rf "$stage"
echo "package: $out/$name.zip"
