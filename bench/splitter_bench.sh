#!/usr/bin/env bash
# Split and join of a 1 GiB file: varnex against GNU split and cat on the same machine, in one
# run. Reports throughput (best of a few alternating rounds), the ratio to GNU and the peak resident memory.
#
# usage: bench/splitter_bench.sh PATH/TO/varnex [ROUNDS]
#   Build varnex first: cmake --preset release && cmake --build --preset release --target varnex
#   The scratch folder is made under TMPDIR (default /tmp) and removed afterwards.
set -euo pipefail

varnex=${1:?usage: $0 PATH/TO/varnex [ROUNDS]}
rounds=${2:-3}
[[ -x $varnex ]] || { echo "not an executable: $varnex" >&2; exit 2; }
varnex=$(realpath "$varnex")
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (package time)" >&2; exit 2; }

size=$((1024 * 1024 * 1024))
piece=1024576
work=$(mktemp -d "${TMPDIR:-/tmp}/splitter-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/v" "$work/g"

echo "making a $size-byte file in $work ..."
head -c "$size" /dev/urandom >"$work/v/src"
ln "$work/v/src" "$work/g/src"

# once NAME COMMAND...: one timed run after prepare_NAME; keeps the best wall time (seconds) and
# the highest peak RSS (KiB) of NAME in best_NAME and peak_NAME.
once() {
    local name=$1
    shift
    prepare_"$name"
    sync
    local start end rss seconds best_var=best_$name peak_var=peak_$name
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/rss" "$@"
    end=$(date +%s%N)
    rss=$(tail -n 1 "$work/rss")
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
    if [[ -z ${!best_var:-} ]] || awk -v s="$seconds" -v b="${!best_var}" 'BEGIN { exit !(s < b) }'; then
        printf -v "$best_var" %s "$seconds"
    fi
    if ((rss > ${!peak_var:-0})); then printf -v "$peak_var" %s "$rss"; fi
}

prepare_varnex_split() { rm -f "$work"/v/src.[0-9]* "$work/v/src.tpl"; }
prepare_gnu_split() { rm -f "$work"/g/part.*; }
prepare_varnex_join() { rm -f "$work/v/joined"; }
prepare_gnu_join() { rm -f "$work/g/joined"; }

# Rounds alternate between the tools so that a busy moment of the machine hits both alike. Each
# join joins what its own split wrote.
cd "$work/g"
for ((r = 1; r <= rounds; r++)); do
    once gnu_split split -b "$piece" -a 4 -d src part.
    once varnex_split "$varnex" split "$work/v/src" --size "$piece"
    once gnu_join sh -c 'cat part.* >joined'
    once varnex_join "$varnex" join "$work/v/src.tpl" --out "$work/v/joined"
done

cmp "$work/v/src" "$work/v/joined" || { echo "varnex join differs from the source" >&2; exit 1; }
cmp "$work/g/src" "$work/g/joined" || { echo "cat join differs from the source" >&2; exit 1; }

report() {
    local what=$1 mine_s=$2 mine_kb=$3 gnu_s=$4 gnu_kb=$5 gnu_name=$6
    awk -v w="$what" -v ms="$mine_s" -v mk="$mine_kb" -v gs="$gnu_s" -v gk="$gnu_kb" \
        -v gn="$gnu_name" -v n="$size" 'BEGIN {
        mine = n / 1e6 / ms; theirs = n / 1e6 / gs
        printf "%-6s varnex %8.1f MB/s %7.1f MiB peak | %-9s %8.1f MB/s %7.1f MiB peak | ratio %.2f\n",
               w, mine, mk / 1024, gn, theirs, gk / 1024, mine / theirs
    }'
}
echo "1 GiB, pieces of $piece bytes, best of $rounds rounds:"
report split "$best_varnex_split" "$peak_varnex_split" "$best_gnu_split" "$peak_gnu_split" "GNU split"
report join "$best_varnex_join" "$peak_varnex_join" "$best_gnu_join" "$peak_gnu_join" "cat"
