#!/usr/bin/env python3
"""Fails when a source file includes one from a room above its own.

The rooms and their order are data, in scripts/layers.txt. An include written "room/file.h" is
read from the top of the tree; a bare "file.h" names a file beside the includer. A source file
in no named room is an error too, so that a new folder is placed in the order when it is made.
"""
import argparse
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = {'.h', '.cpp', '.cc', '.hpp'}
SKIPPED = {'build', '.git'}


def read_layers(path):
    layers = []
    for line in path.read_text(encoding='utf-8').splitlines():
        line = line.split('#', 1)[0].strip()
        if line:
            layers.append(line.split())
    rank = {}
    for index, rooms in enumerate(layers):
        for room in rooms:
            if room in rank:
                raise SystemExit(f'{path}: {room} is named twice')
            rank[room] = index
    return rank


def room_of(relative, rank):
    """The deepest named room that holds `relative` (a path with / separators), or None."""
    parts = relative.split('/')[:-1]
    while parts:
        candidate = '/'.join(parts)
        if candidate in rank:
            return candidate
        parts.pop()
    return None


def sources(root):
    for path in sorted(root.rglob('*')):
        relative = path.relative_to(root)
        if relative.parts and relative.parts[0] in SKIPPED:
            continue
        if path.suffix in SOURCE_SUFFIXES and path.is_file():
            yield relative.as_posix(), path


def check(root, rank):
    problems = []
    for relative, path in sources(root):
        own = room_of(relative, rank)
        if own is None:
            problems.append(f'{relative}: in no room of the layer order')
            continue
        text = path.read_text(encoding='utf-8', errors='replace')
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if '/' not in target:
                continue  # a file beside this one: the same room
            other = room_of(target, rank)
            if other is None:
                # Headers of the test tree's own helpers ("fakes/...") are read from tests/.
                if own == 'tests':
                    continue
                problems.append(f'{relative}:{number}: includes {target}, in no room')
            elif rank[other] < rank[own]:
                problems.append(f'{relative}:{number}: {own} includes {target}, '
                                f'from {other}, a room above it')
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    here = pathlib.Path(__file__).resolve().parent
    parser.add_argument('--root', type=pathlib.Path, default=here.parent)
    parser.add_argument('--layers', type=pathlib.Path, default=here / 'layers.txt')
    args = parser.parse_args()
    problems = check(args.root, read_layers(args.layers))
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} include(s) against the layer order in {args.layers}')
        return 1
    print('every include points down')
    return 0


if __name__ == '__main__':
    sys.exit(main())
