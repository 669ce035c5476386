#!/usr/bin/env bash
# Sets everything up, builds (the optimised tools and benchmarks too, so that they cannot break
# unnoticed), makes the packages, and runs every test: native and end-to-end under Wine, after a
# minute of fuzzing the movie engine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
source scripts/compiler_cache.sh
cmake --preset release >/dev/null
cmake --build --preset release
bash scripts/package.sh
bash scripts/fuzz.sh "${VARNEX_FUZZ_SECONDS:-60}"
ctest --test-dir build/native --output-on-failure --timeout 900
