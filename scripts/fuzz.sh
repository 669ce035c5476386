#!/usr/bin/env bash
# Builds the libFuzzer target with clang and the sanitizers and runs it for SECONDS (default 60)
# on a small seed set. Crashes are kept in build/fuzz/crashes and make the run fail; each one
# belongs in a regression test.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler_cache.sh
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target movie_fuzzer

seeds=build/fuzz/seeds
crashes=build/fuzz/crashes
mkdir -p "$seeds" "$crashes" build/fuzz/work
cp -n tests/fuzz/seeds/* "$seeds"/ 2>/dev/null || true
shared=${VARNEX_SHARED_DIR:-../shared}
if [ -d "$shared/corpus" ]; then
  # The smaller reference movies make good seeds; the large ones only slow each run down.
  find "$shared/corpus" -name test.swf -size -64k | while read -r f; do
    cp -n "$f" "$seeds/$(basename "$(dirname "$f")").swf"
  done
fi

LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0" \
  build/fuzz/tests/fuzz/movie_fuzzer build/fuzz/work "$seeds" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$crashes/" -print_final_stats=1 2>build/fuzz/fuzz.log || {
  echo "fuzz: the engine crashed; see build/fuzz/fuzz.log and $crashes" >&2
  tail -n 40 build/fuzz/fuzz.log >&2
  exit 1
}
grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' build/fuzz/fuzz.log || true
echo "fuzz: no crash in $seconds s"
