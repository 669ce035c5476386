#!/usr/bin/env bash
# Builds the Windows programs and the native tools and tests.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler_cache.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32
cmake --preset native >/dev/null
cmake --build --preset native

# A kernel that cannot run 32-bit programs cannot run wine32: the end-to-end journeys then drive
# a 64-bit build of the same programs under 64-bit Wine. It is made for them alone; a failure here
# shows as journeys that name the missing program.
source tests/e2e/wine_env.sh
if ! wine_env_runs_32bit; then
  echo "build: $wine_env_why; building the 64-bit programs for the end-to-end journeys"
  if ! { cmake -S . -B build/win64 -G Ninja --toolchain cmake/mingw-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    cmake --build build/win64; }; then
    echo "build: the 64-bit build for the end-to-end journeys failed" >&2
  fi
fi
