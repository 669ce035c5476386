#!/usr/bin/env bash
# The packages a Windows user downloads, as scripts/package.sh made them from the 32-bit build:
# - one version everywhere: `varnex --version`, each program's and the setup program's version
#   record, both package names;
# - the setup program is a 32-bit Windows GUI program carrying the built programs, and the
#   "SCRStart" it writes (as makensis's listing records it) is the length of the player image in
#   the built ombrix.exe's resource 101, which is the built player byte for byte;
# - the portable zip holds the three built programs and a read-me that gives that same number.
#   package_check.sh PACKAGE_DIR WIN32_BUILD_DIR VARNEX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
packages=$(realpath "$1")
build=$(realpath "$2")
varnex=$3
failed=0
problem() {
  echo "$*"
  failed=1
}

version=$("$varnex" --version | awk '{print $2}')
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "varnex --version says: $version"; exit 1; }
setup=$packages/varnex-flash-$version-win32-setup.exe
zip=$packages/varnex-flash-$version-win32.zip
listing=$packages/logs/$(basename "$setup").log
for needed in "$setup" "$zip" "$listing"; do
  if [ ! -f "$needed" ]; then
    echo "missing: $needed (scripts/package.sh makes the packages of version $version)"
    exit 1
  fi
done

# A version record as windres reads it back out of a program: its four numbers and its texts.
version_record() {
  i686-w64-mingw32-windres -i "$1" -O rc | sed -n '/VERSIONINFO/,/^END/p'
}
quad="${version//./, }, 0"
for program in "$setup" "$build"/builder/win32/ombrix.exe "$build"/player/win32/pavrel.scr \
  "$build"/capture/win32/tovrin.exe "$build"/splitter/win32/Splitter.exe; do
  name=$(basename "$program")
  record=$(version_record "$program" 2>&1) || {
    problem "$name: no version record of a 32-bit program: $record"
    continue
  }
  grep -q "FILEVERSION $quad\$" <<<"$record" || problem "$name: file version is not $version"
  grep -q "PRODUCTVERSION $quad\$" <<<"$record" || problem "$name: product version is not $version"
  for text in "\"FileVersion\", L\?\"$version\"" "\"ProductVersion\", L\?\"$version\"" \
    '"CompanyName", L\?"Varnex"' '"ProductName", L\?"Varnex Flash'; do
    grep -q "VALUE $text" <<<"$record" || problem "$name: no $text in its version record"
  done
done

headers=$(i686-w64-mingw32-objdump -p "$setup" 2>&1) || true
grep -q 'file format pei-i386' <<<"$headers" || problem "the setup program is not a 32-bit program"
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || problem "the setup program is not a GUI program"

scrstart=$(sed -n 's/^WriteRegStr: HKCU\\Software\\VB and VBA Program Settings\\Varnex Flash\\Startup\\SCRStart=//p' \
  "$listing")
player=$(mktemp)
unpacked=$(mktemp -d)
trap 'rm -rf "$player" "$unpacked"' EXIT
python3 "$here/../package/pe_resource.py" resource "$build/builder/win32/ombrix.exe" CUSTOM 101 \
  --out "$player" >/dev/null
cmp -s "$player" "$build/player/win32/pavrel.scr" ||
  problem "ombrix.exe's resource 101 is not the built pavrel.scr"
length=$(stat -c %s "$player")
[ "$scrstart" = "$length" ] ||
  problem "the setup program writes SCRStart \"$scrstart\"; the player inside ombrix.exe is $length bytes"
for program in builder/win32/ombrix.exe capture/win32/tovrin.exe splitter/win32/Splitter.exe; do
  name=$(basename "$program")
  grep -q "^File: \"$name\"->\"$name\" $(stat -c %s "$build/$program") bytes" "$listing" ||
    problem "the setup program does not carry the built $name"
done

(cd "$unpacked" && python3 -m zipfile -e "$zip" .)
folder=$unpacked/varnex-flash-$version-win32
[ "$(ls "$folder" 2>/dev/null | sort | tr '\n' ' ')" = "README.txt Splitter.exe ombrix.exe tovrin.exe " ] ||
  problem "the zip holds: $(cd "$unpacked" && find . -type f)"
for program in builder/win32/ombrix.exe capture/win32/tovrin.exe splitter/win32/Splitter.exe; do
  cmp -s "$build/$program" "$folder/$(basename "$program")" ||
    problem "the zip's $(basename "$program") is not the built one"
done
readme=$folder/README.txt
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || problem "README.txt has no UTF-8 mark"
[ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || problem "README.txt's lines do not end in CR LF"
# Both halves, Chinese and English, give the command with this ombrix.exe's number.
[ "$(grep -c -F "/v SCRStart /t REG_SZ /d $length /f" "$readme")" = 2 ] ||
  problem "README.txt does not give SCRStart $length in both languages"
grep -q 'OutputDir' "$readme" && grep -q '图片' "$readme" || problem "README.txt does not explain OutputDir"

[ "$failed" = 0 ] && echo "version $version everywhere; 32-bit setup program writing SCRStart $length; zip with the three programs"
exit "$failed"
