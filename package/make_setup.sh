#!/usr/bin/env bash
# Compiles the setup program (varnex_flash.nsi) for one Windows build of the programs.
#   make_setup.sh win32|win64 BUILD_DIR OUT.exe
# The "SCRStart" it writes is read from the ombrix.exe it installs (player_length.sh).
# makensis's listing, which records every value the setup program writes, goes to
# logs/OUT.exe.log beside OUT.exe.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
arch=${1:?win32 or win64}
build=$(realpath "${2:?build folder}")
out=${3:?setup program to write}

case $arch in
  win32) target=() ;;
  win64) target=(-DWIN64) ;;
  *) echo "make_setup: unknown kind $arch (win32 or win64)" >&2; exit 2 ;;
esac
for needed in builder/win32/ombrix.exe capture/win32/tovrin.exe splitter/win32/Splitter.exe suite.nsh; do
  if [ ! -f "$build/$needed" ]; then
    echo "make_setup: $build/$needed is missing: build the programs first" >&2
    exit 1
  fi
done

length=$(bash "$here/player_length.sh" "$build/builder/win32/ombrix.exe")

log=$(dirname "$out")/logs/$(basename "$out").log
mkdir -p "$(dirname "$log")"
if ! makensis -V4 -WX -INPUTCHARSET UTF8 "${target[@]}" -DSUITE_NSH="$build/suite.nsh" \
  -DPROGRAMS="$build" -DSCRSTART="$length" -DOUTFILE="$(realpath -m "$out")" \
  "$here/varnex_flash.nsi" >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "make_setup: makensis failed; its listing: $log" >&2
  exit 1
fi
echo "make_setup: $out (SCRStart $length)"
