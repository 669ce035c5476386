#!/usr/bin/env python3
"""Reads a Windows program file's headers without running it.

  pe_resource.py resource PROGRAM TYPE ID [--out FILE]
      the length of resource ID of TYPE (a name such as CUSTOM, or a number); --out writes its bytes
  pe_resource.py image-length PROGRAM
      where the program's last section ends: a program linked without symbols ends exactly there

Exit status 1 with a message when the file is not a program or has no such resource.
"""
import argparse
import struct
import sys

RESOURCE_DIRECTORY = 2
NAMED = 0x80000000


class NotFound(Exception):
    pass


class Program:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ" or len(data) < 0x40:
            raise NotFound("not a Windows program (no MZ header)")
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise NotFound("not a Windows program (no PE signature)")
        coff = pe + 4
        section_count = self.u16(coff + 2)
        optional = coff + 20
        optional_size = self.u16(coff + 16)
        magic = self.u16(optional)
        directories = {0x10B: optional + 96, 0x20B: optional + 112}.get(magic)
        if directories is None:
            raise NotFound(f"unknown optional header kind {magic:#x}")
        self.resource_rva = self.u32(directories + 8 * RESOURCE_DIRECTORY)
        table = optional + optional_size
        self.sections = []
        for i in range(section_count):
            at = table + 40 * i
            virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from(
                "<IIII", data, at + 8)
            self.sections.append((virtual_address, max(virtual_size, raw_size), raw_pointer,
                                  raw_size))

    def u16(self, at):
        return struct.unpack_from("<H", self.data, at)[0]

    def u32(self, at):
        return struct.unpack_from("<I", self.data, at)[0]

    def image_length(self):
        ends = [pointer + size for _, _, pointer, size in self.sections if size]
        if not ends:
            raise NotFound("no section holds data")
        return max(ends)

    def offset_of(self, rva):
        for address, size, pointer, raw_size in self.sections:
            if address <= rva < address + size and rva - address < raw_size:
                return pointer + rva - address
        raise NotFound(f"address {rva:#x} lies in no section")

    def directory_entries(self, at):
        named, numbered = struct.unpack_from("<HH", self.data, at + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
            yield name, target

    def entry_name(self, root, name):
        if not name & NAMED:
            return name
        at = root + (name & ~NAMED)
        length = self.u16(at)
        return self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le").upper()

    def resource(self, kind, number):
        """The bytes of resource `number` of type `kind`, in its first language."""
        if not self.resource_rva:
            raise NotFound("the program has no resources")
        root = self.offset_of(self.resource_rva)
        at = root
        for wanted in (kind, number, None):
            for name, target in self.directory_entries(at):
                if wanted is None or self.entry_name(root, name) == wanted:
                    break
            else:
                raise NotFound(f"no resource {number} of type {kind}")
            if wanted is None and target & NAMED:
                raise NotFound("resource language entry is a directory")
            at = root + (target & ~NAMED)
        data_rva, size = struct.unpack_from("<II", self.data, at)
        start = self.offset_of(data_rva)
        if start + size > len(self.data):
            raise NotFound("the resource runs past the end of the file")
        return self.data[start:start + size]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    resource = commands.add_parser("resource")
    resource.add_argument("program")
    resource.add_argument("type")
    resource.add_argument("id", type=int)
    resource.add_argument("--out")
    length = commands.add_parser("image-length")
    length.add_argument("program")
    args = parser.parse_args()

    with open(args.program, "rb") as f:
        data = f.read()
    try:
        program = Program(data)
        if args.command == "image-length":
            print(program.image_length())
            return 0
        kind = int(args.type) if args.type.isdigit() else args.type.upper()
        found = program.resource(kind, args.id)
    except (NotFound, struct.error) as problem:
        print(f"pe_resource: {args.program}: {problem}", file=sys.stderr)
        return 1
    if args.out:
        with open(args.out, "wb") as f:
            f.write(found)
    print(len(found))
    return 0


if __name__ == "__main__":
    sys.exit(main())
