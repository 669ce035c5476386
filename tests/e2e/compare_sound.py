#!/usr/bin/env python3
"""Compares the sound a program sent to the system's output (raw 16-bit stereo at 44.1 kHz, as
ALSA's file device stores it) with the sound varnex audio made of the same movie (a WAV file).

usage: compare_sound.py EXPECTED.wav CAPTURED.raw [--aligned SECONDS] [--tones HZ,HZ...]

Where the capture starts within the movie's sound is not known: the two are lined up on the
first sound each holds (the first sample past a small threshold), then the offset is refined
within a few milliseconds to where they correlate best. Over SECONDS from there (0.45 unless
told), each side must correlate with the expected one by at least 0.95 and carry its energy
within 10%: that part follows the device's clock alone.

Later sounds start when the program's frames get there, which a loaded machine delays by any
amount; so for each tone of --tones, the loudest 100 ms of the capture at that frequency must
be within 10% of the expected sound's loudest, wherever it lies. Exit 0 when everything
matches, 1 with the figures when not.
"""
import array
import math
import sys
import wave

THRESHOLD = 300  # a sample past this is sound, not noise or a codec's rounding
REFINE = 220  # samples either way (5 ms) searched around the first sound's alignment
MIN_CORRELATION = 0.95
ENERGY_TOLERANCE = 0.10


def read_wav(path):
    with wave.open(path, 'rb') as f:
        if f.getsampwidth() != 2 or f.getnchannels() != 2 or f.getframerate() != 44100:
            sys.exit(f'compare_sound: {path} is not 16-bit stereo at 44.1 kHz')
        data = array.array('h', f.readframes(f.getnframes()))
    return data


def read_raw(path):
    data = array.array('h')
    with open(path, 'rb') as f:
        raw = f.read()
    data.frombytes(raw[:len(raw) - len(raw) % 4])
    if sys.byteorder != 'little':
        data.byteswap()
    return data


def first_sound(samples):
    for i in range(0, len(samples), 2):
        if abs(samples[i]) > THRESHOLD or abs(samples[i + 1]) > THRESHOLD:
            return i // 2
    return None


def side(samples, channel, start, count):
    return samples[(start * 2 + channel):((start + count) * 2):2]


def correlation(a, b):
    n = min(len(a), len(b))
    ab = sum(a[i] * b[i] for i in range(n))
    aa = sum(a[i] * a[i] for i in range(n))
    bb = sum(b[i] * b[i] for i in range(n))
    return ab / math.sqrt(aa * bb) if aa and bb else 0.0


def rms(a):
    return math.sqrt(sum(x * x for x in a) / len(a)) if len(a) else 0.0


def tone_level(samples, hz):
    """The loudest 100 ms of the left side at `hz` (Goertzel), in sample units."""
    left = samples[0::2]
    k = 2 * math.cos(2 * math.pi * hz / 44100)
    best = 0.0
    for start in range(0, len(left) - 4410 + 1, 4410):
        s1 = s2 = 0.0
        for v in left[start:start + 4410]:
            s1, s2 = v + k * s1 - s2, s1
        best = max(best, math.sqrt(max(s1 * s1 + s2 * s2 - k * s1 * s2, 0.0)) / 4410)
    return best


def main():
    args = sys.argv[1:]
    seconds, tones = 0.45, []
    if '--aligned' in args:
        i = args.index('--aligned')
        seconds = float(args[i + 1])
        del args[i:i + 2]
    if '--tones' in args:
        i = args.index('--tones')
        tones = [float(t) for t in args[i + 1].split(',')]
        del args[i:i + 2]
    if len(args) != 2:
        sys.exit(__doc__)
    expected = read_wav(args[0])
    captured = read_raw(args[1])
    count = int(44100 * seconds)
    e0, c0 = first_sound(expected), first_sound(captured)
    if e0 is None:
        sys.exit('compare_sound: the expected sound is silent')
    if c0 is None:
        print(f'compare_sound: the capture ({len(captured) // 2} frames) is silent')
        return 1
    # Refine on a short window: 100 ms from the first sound.
    probe = side(expected, 0, e0, 4410)
    best, lag = -2.0, 0
    for d in range(-REFINE, REFINE + 1):
        if c0 + d < 0:
            continue
        c = correlation(probe, side(captured, 0, c0 + d, 4410))
        if c > best:
            best, lag = c, d
    start = c0 + lag
    have = len(captured) // 2 - start
    if have < count:
        print(f'compare_sound: the capture holds {have} frames after its first sound, '
              f'{count} wanted')
        return 1
    ok = True
    for channel, name in ((0, 'left'), (1, 'right')):
        a = side(expected, channel, e0, count)
        b = side(captured, channel, start, count)
        c = correlation(a, b)
        ratio = rms(b) / rms(a) if rms(a) else 0.0
        print(f'{name}: correlation {c:.4f}, energy ratio {ratio:.3f} '
              f'(capture offset {start} frames)')
        if c < MIN_CORRELATION or abs(ratio - 1) > ENERGY_TOLERANCE:
            ok = False
    for hz in tones:
        want, got = tone_level(expected, hz), tone_level(captured, hz)
        print(f'{hz:g} Hz: loudest 100 ms {got:.0f}, expected {want:.0f}')
        if want == 0 or abs(got / want - 1) > ENERGY_TOLERANCE:
            ok = False
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
