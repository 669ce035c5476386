#!/usr/bin/env bash
# Heavy loads: a build of 1,000 movies in one run (the builder's writer, as `varnex pack` drives
# it for any number of pairs) and a capture run of 32,767 frames, each with its time, its peak
# resident memory, and a count of the files it left; a small run of each is measured beside it, so
# that memory which grows with the length of a run shows as a difference.
#   bench/heavy_loads.sh VARNEX PLAYER [MOVIES] [FRAMES]
# VARNEX: a release-built varnex; PLAYER: pavrel.scr (any program image serves).
set -euo pipefail
varnex=${1:?path of a release-built varnex}
player=${2:?path of pavrel.scr}
movies=${3:-1000}
frames=${4:-32767}

work=$(mktemp -d "${TMPDIR:-/tmp}/heavy_loads.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Prints seconds and peak resident kilobytes of a command.
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null
  cat "$work/time.txt"
}

build() {
  local count=$1 args=()
  rm -rf "$work/scr" && mkdir -p "$work/scr"
  for i in $(seq 1 "$count"); do args+=("$work/movies/m$((i % 50)).swf" "$work/scr/m$i.scr"); done
  read -r seconds peak < <(measure "$varnex" pack "${args[@]}" --player "$player")
  local written
  written=$(find "$work/scr" -name '*.scr' | wc -l)
  local partial
  partial=$(find "$work/scr" -name '*.partial' | wc -l)
  printf 'build %6d movies: %6d files, %d temporaries left, %7.2f s, peak %7d kB\n' \
    "$count" "$written" "$partial" "$seconds" "$peak"
}

mkdir -p "$work/movies"
for i in $(seq 0 49); do
  { printf 'FWS\006'; head -c $((100 * 1024 + i * 997)) /dev/urandom; } >"$work/movies/m$i.swf"
done
build 10
build "$movies"

# A movie of FRAMES frames: a background and a square that moves a pixel a frame.
python3 - "$work/long.swf" "$frames" <<'PY'
import struct, sys
path, frames = sys.argv[1], int(sys.argv[2])
def tag(code, body=b""):
    if len(body) < 63:
        return struct.pack("<H", (code << 6) | len(body)) + body
    return struct.pack("<HI", (code << 6) | 63, len(body)) + body
class Bits:
    def __init__(self): self.bits = []
    def put(self, value, n):
        for i in range(n - 1, -1, -1): self.bits.append((value >> i) & 1)
    def data(self):
        b = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, b[i:i + 8])), 2) for i in range(0, len(b), 8))
def rect(x0, x1, y0, y1, n=16):
    b = Bits(); b.put(n, 5)
    for v in (x0, x1, y0, y1): b.put(v & ((1 << n) - 1), n)
    return b.data()
def matrix(x, y, n=16):
    b = Bits(); b.put(0, 1); b.put(0, 1); b.put(n, 5)
    b.put(x & ((1 << n) - 1), n); b.put(y & ((1 << n) - 1), n)
    return b.data()
# A 20x20 pixel red square: one solid fill, four straight edges.
shape = Bits()
shape.put(1, 4); shape.put(0, 4)                    # fill bits 1, line bits 0
shape.put(0, 1); shape.put(0b00101, 5)              # style change: fill style 1, move to
shape.put(15, 5); shape.put(0, 15); shape.put(0, 15)
shape.put(1, 1)                                     # fill style 1
for dx, dy in ((400, 0), (0, 400), (-400, 0), (0, -400)):
    shape.put(1, 1); shape.put(1, 1); shape.put(11 - 2, 4)
    if dx:
        shape.put(0, 1); shape.put(0, 1); shape.put(dx & 0x7FF, 11)
    else:
        shape.put(0, 1); shape.put(1, 1); shape.put(dy & 0x7FF, 11)
shape.put(0, 6)
fills = bytes([1, 0x00, 0xFF, 0x00, 0x00, 0])       # one solid red fill, no lines
body = struct.pack("<H", 1) + rect(0, 400, 0, 400) + fills + shape.data()
tags = [tag(9, bytes([0xFF, 0xFF, 0xFF])), tag(2, body)]
for f in range(frames):
    x = (f * 20) % (620 * 20)
    tags.append(tag(26, bytes([0x06]) + struct.pack("<HH", 1, 1) + matrix(x, 200) if f == 0 else
                    bytes([0x05]) + struct.pack("<H", 1) + matrix(x, 200)))
    tags.append(tag(1))
tags.append(tag(0))
tags = b"".join(tags)
header = rect(0, 640 * 20, 0, 480 * 20, 15) + struct.pack("<HH", 24 << 8, frames)
movie = header + tags
open(path, "wb").write(b"FWS" + bytes([6]) + struct.pack("<I", 8 + len(movie)) + movie)
PY

capture() {
  local last=$1
  rm -rf "$work/shots"
  read -r seconds peak < <(measure "$varnex" capture "$work/long.swf" --first 0 --last "$last" \
    --size 64x48 --out "$work/shots")
  local written
  written=$(find "$work/shots" -name '*.bmp' | wc -l)
  printf 'capture %6d frames: %6d files, %7.2f s, peak %7d kB\n' \
    "$((last + 1))" "$written" "$seconds" "$peak"
}
capture 999
capture "$((frames - 1))"
