#!/usr/bin/env python3
"""Compares two pictures of the same size channel by channel.

    compare_pictures.py SEEN EXPECTED TOLERANCE

Both pictures are read through ImageMagick as 8-bit RGB. Passes (exit 0) when no channel differs by
more than TOLERANCE; otherwise names the first differing pixel and, where one explains the whole
difference, the usual way a bitmap goes wrong on its way to the screen.
"""
import subprocess
import sys


def read_rgb(path):
    size = subprocess.run(["identify", "-format", "%w %h", path + "[0]"], check=True,
                          capture_output=True, text=True).stdout.split()
    pixels = subprocess.run(["convert", path + "[0]", "-alpha", "off", "-depth", "8", "rgb:-"],
                            check=True, capture_output=True).stdout
    return int(size[0]), int(size[1]), pixels


def worst(a, b):
    return max((abs(x - y) for x, y in zip(a, b)), default=0)


def upside_down(pixels, width, height):
    row = width * 3
    return b"".join(pixels[(height - 1 - y) * row:(height - y) * row] for y in range(height))


def red_blue_swapped(pixels):
    swapped = bytearray(pixels)
    swapped[0::3], swapped[2::3] = pixels[2::3], pixels[0::3]
    return bytes(swapped)


def shifted(pixels, width, height, dx, dy):
    """The picture moved right by dx and down by dy; what moves in from outside is black."""
    row = width * 3
    out = bytearray(len(pixels))
    for y in range(max(dy, 0), min(height, height + dy)):
        source = (y - dy) * row
        lo, hi = max(dx, 0), min(width, width + dx)
        out[y * row + lo * 3:y * row + hi * 3] = pixels[source + (lo - dx) * 3:source + (hi - dx) * 3]
    return bytes(out)


def agree(a, b, tolerance, width, height, margin=0):
    """Whether a and b agree within tolerance, leaving out `margin` pixels at every edge."""
    row = width * 3
    for y in range(margin, height - margin):
        line = slice(y * row + margin * 3, (y + 1) * row - margin * 3)
        if worst(a[line], b[line]) > tolerance:
            return False
    return True


def main():
    seen_path, expected_path, tolerance = sys.argv[1], sys.argv[2], int(sys.argv[3])
    width, height, seen = read_rgb(seen_path)
    ewidth, eheight, expected = read_rgb(expected_path)
    if (width, height) != (ewidth, eheight):
        print(f"size {width}x{height}, expected {ewidth}x{eheight}")
        return 1
    over = [i for i in range(len(seen)) if abs(seen[i] - expected[i]) > tolerance]
    print(f"{width}x{height}: largest channel difference {worst(seen, expected)}, "
          f"{len(over)} channel values beyond {tolerance}")
    if not over:
        return 0
    pixel = over[0] // 3
    x, y = pixel % width, pixel // width
    print(f"first difference at {x},{y}: seen {tuple(seen[pixel * 3:pixel * 3 + 3])}, "
          f"expected {tuple(expected[pixel * 3:pixel * 3 + 3])}")
    # Each explanation: what was seen, put right by undoing one fault, against the expected picture.
    explanations = [("the rows are upside down", upside_down(seen, width, height), expected, 0),
                    ("red and blue are swapped", red_blue_swapped(seen), expected, 0)]
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        explanations.append((f"the picture is moved by {dx},{dy} pixels", seen,
                             shifted(expected, width, height, dx, dy), 1))
    for why, mended, reference, margin in explanations:
        if agree(mended, reference, tolerance, width, height, margin):
            print(why)
    return 1


if __name__ == "__main__":
    sys.exit(main())
