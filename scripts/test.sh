#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: native and end-to-end under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
ctest --test-dir build/native --output-on-failure --timeout 900
