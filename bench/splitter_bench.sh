#!/usr/bin/env bash
# Split and join of a 1 GiB file: varnex against GNU split and cat on the same machine, in one
# run. Reports throughput (best of a few rounds), the ratio to GNU and the peak resident memory.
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

# measure NAME COMMAND...: runs the command `rounds` times after `prepare`, keeps the best
# wall time (seconds) and the highest peak RSS (KiB) in the globals best and peak.
measure() {
    local name=$1
    shift
    best=""
    peak=0
    for ((r = 1; r <= rounds; r++)); do
        prepare_"$name"
        sync
        local start end rss
        start=$(date +%s%N)
        /usr/bin/time -f %M -o "$work/rss" "$@"
        end=$(date +%s%N)
        rss=$(tail -n 1 "$work/rss")
        local seconds
        seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
        if [[ -z $best ]] || awk -v s="$seconds" -v b="$best" 'BEGIN { exit !(s < b) }'; then
            best=$seconds
        fi
        ((rss > peak)) && peak=$rss
    done
}

prepare_varnex_split() { rm -f "$work"/v/src.[0-9]* "$work/v/src.tpl"; }
prepare_gnu_split() { rm -f "$work"/g/part.*; }
prepare_varnex_join() { rm -f "$work/v/joined"; }
prepare_gnu_join() { rm -f "$work/g/joined"; }

# Each joins what its own split wrote.
cd "$work/g"
measure gnu_split split -b "$piece" -a 4 -d src part.
gnu_split=($best $peak)
measure varnex_split "$varnex" split "$work/v/src" --size "$piece"
varnex_split=($best $peak)
measure gnu_join sh -c 'cat part.* >joined'
gnu_join=($best $peak)
measure varnex_join "$varnex" join "$work/v/src.tpl" --out "$work/v/joined"
varnex_join=($best $peak)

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
report split "${varnex_split[@]}" "${gnu_split[@]}" "GNU split"
report join "${varnex_join[@]}" "${gnu_join[@]}" "cat"
