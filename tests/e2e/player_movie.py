#!/usr/bin/env python3
"""Writes a small animated movie for the player's journeys: a dark blue stage with an orange square
sliding across it, frame after frame, optionally padded with an opaque data block so the file
reaches a given size (the data block is a tag players skip, so the size costs only copying).
With --sound, the movie also sounds a second of a 440 Hz tone from its first frame and half a
second of 660 Hz from its seventh, overlapping it.

usage: player_movie.py OUT.swf [TOTAL_BYTES] [--sound]
"""
import math
import struct
import sys

STAGE_W, STAGE_H = 400 * 20, 300 * 20  # twips
FRAMES = 24


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.used = 0

    def ub(self, value, n):
        for i in range(n - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.used += 1
            if self.used == 8:
                self.out.append(self.acc)
                self.acc, self.used = 0, 0

    def sb(self, value, n):
        self.ub(value & ((1 << n) - 1), n)

    def done(self):
        if self.used:
            self.out.append(self.acc << (8 - self.used))
            self.acc, self.used = 0, 0
        return bytes(self.out)


def signed_bits(*values):
    n = 1
    for v in values:
        while not (-(1 << (n - 1)) <= v < (1 << (n - 1))):
            n += 1
    return n


def rect(x0, x1, y0, y1):
    b = Bits()
    n = signed_bits(x0, x1, y0, y1)
    b.ub(n, 5)
    for v in (x0, x1, y0, y1):
        b.sb(v, n)
    return b.done()


def tag(code, body):
    if len(body) < 0x3F:
        return struct.pack('<H', (code << 6) | len(body)) + body
    return struct.pack('<HI', (code << 6) | 0x3F, len(body)) + body


def square_shape(shape_id, side, rgb):
    body = struct.pack('<H', shape_id) + rect(0, side, 0, side)
    body += bytes([1, 0x00]) + bytes(rgb) + bytes([0])  # one solid fill, no line styles
    b = Bits()
    b.ub(1, 4)  # fill index bits
    b.ub(0, 4)  # line index bits
    # style change: move to 0,0 with fill style 1
    b.ub(0, 1)
    b.ub(0b00101, 5)
    b.ub(1, 5)
    b.sb(0, 1)
    b.sb(0, 1)
    b.ub(1, 1)
    for dx, dy in ((side, 0), (0, side), (-side, 0), (0, -side)):
        n = signed_bits(dx, dy)
        b.ub(1, 1)  # edge
        b.ub(1, 1)  # straight
        b.ub(max(n, 2) - 2, 4)
        n = max(n, 2)
        b.ub(1, 1)  # general line
        b.sb(dx, n)
        b.sb(dy, n)
    b.ub(0, 6)  # end of shape
    return tag(2, body + b.done())


def place(depth, x, y, char_id=None):
    flags = 0x04 | (0x02 if char_id is not None else 0x01)
    body = struct.pack('<BH', flags, depth)
    if char_id is not None:
        body += struct.pack('<H', char_id)
    b = Bits()
    b.ub(0, 1)
    b.ub(0, 1)
    n = signed_bits(x, y)
    b.ub(n, 5)
    b.sb(x, n)
    b.sb(y, n)
    return tag(26, body + b.done())


def tone(sound_id, hz, seconds, amplitude):
    """DefineSound: 16-bit little-endian PCM, 44.1 kHz, mono."""
    count = int(44100 * seconds)
    samples = b''.join(
        struct.pack('<h', round(amplitude * math.sin(2 * math.pi * hz * i / 44100)))
        for i in range(count))
    return tag(14, struct.pack('<HBI', sound_id, (3 << 4) | (3 << 2) | (1 << 1), count) + samples)


def start_sound(sound_id):
    return tag(15, struct.pack('<HB', sound_id, 0))


# The frame each sound starts on.
SOUND_STARTS = {0: 10, 6: 11}


def movie(total_bytes=0, sound=False):
    side = 100 * 20
    tags = tag(9, bytes([0x10, 0x20, 0x60]))
    tags += square_shape(1, side, (0xFF, 0x8A, 0x00))
    if sound:
        tags += tone(10, 440, 1.0, 8000) + tone(11, 660, 0.5, 6000)
    for frame in range(FRAMES):
        if sound and frame in SOUND_STARTS:
            tags += start_sound(SOUND_STARTS[frame])
        x = (STAGE_W - side) * frame // (FRAMES - 1)
        y = (STAGE_H - side) // 2
        tags += place(1, x, y, 1 if frame == 0 else None)
        tags += tag(1, b'')
    end = tag(0, b'')
    head_len = 3 + 1 + 4 + len(rect(0, STAGE_W, 0, STAGE_H)) + 4
    pad = total_bytes - (head_len + len(tags) + len(end)) - 6 - 6
    if pad > 0:
        tags = tags[:0] + tags + tag(87, struct.pack('<HI', 100, 0) + bytes(pad))
    body = rect(0, STAGE_W, 0, STAGE_H) + struct.pack('<HH', 12 << 8, FRAMES) + tags + end
    return b'FWS' + bytes([8]) + struct.pack('<I', 8 + len(body)) + body


if __name__ == '__main__':
    args = [a for a in sys.argv[1:] if a != '--sound']
    data = movie(int(args[1]) if len(args) > 1 else 0, sound='--sound' in sys.argv)
    with open(sys.argv[1], 'wb') as f:
        f.write(data)
