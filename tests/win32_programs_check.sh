#!/usr/bin/env bash
# The shipped programs are 32-bit Windows GUI programs that need no DLL beside them: every DLL
# they import is part of Windows itself.
#   win32_programs_check.sh WIN32_BUILD_DIR
set -euo pipefail
build=$1
system_dlls='^(advapi32|comctl32|comdlg32|gdi32|kernel32|msvcrt|ole32|oleaut32|shell32|user32|uuid|version|winmm|shlwapi|windowscodecs|msacm32)\.dll$'
failed=0
for program in splitter/win32/Splitter.exe builder/win32/ombrix.exe player/win32/pavrel.scr \
  capture/win32/tovrin.exe; do
  path=$build/$program
  if [ ! -f "$path" ]; then
    echo "missing: $path (scripts/build.sh builds it)"
    failed=1
    continue
  fi
  headers=$(i686-w64-mingw32-objdump -p "$path")
  grep -q 'file format pei-i386' <<<"$headers" || { echo "$program: not a 32-bit program"; failed=1; }
  grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || { echo "$program: not a GUI program"; failed=1; }
  while read -r dll; do
    if ! tr '[:upper:]' '[:lower:]' <<<"$dll" | grep -Eq "$system_dlls"; then
      echo "$program: needs $dll, which Windows does not have"
      failed=1
    fi
  done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
done
[ "$failed" = 0 ] && echo "all programs are 32-bit GUI programs that import only system DLLs"
exit "$failed"
