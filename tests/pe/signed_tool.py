#!/usr/bin/env python3
"""Checks of a signed Windows program for the signing test:
  signed_tool.py checksum FILE      exit 0 when the PE checksum in the header
                                    is the file's (and not left at 0)
  signed_tool.py alter FILE OUT     OUT: FILE with one byte in the middle of
                                    its RCDATA resource PAYLOAD changed
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
from pe_sizes import resource_span  # noqa: E402


def checksum(data):
    """The PE image checksum: 16-bit sums with carries folded back, the
    checksum field itself taken as 0, plus the file's length."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    field = pe + 24 + 64
    image = bytearray(data)
    image[field:field + 4] = b"\0\0\0\0"
    if len(image) % 2:
        image += b"\0"
    total = 0
    for (word,) in struct.iter_unpack("<H", bytes(image)):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return struct.unpack_from("<I", data, field)[0], (total + len(data)) & 0xFFFFFFFF


def main():
    cmd, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = f.read()
    if cmd == "checksum":
        stored, computed = checksum(data)
        print("PE checksum %08X, computed %08X" % (stored, computed))
        sys.exit(0 if stored and stored == computed else 1)
    if cmd == "alter":
        span = resource_span(data, 10, "PAYLOAD")  # RT_RCDATA
        if not span:
            sys.exit("no RCDATA PAYLOAD")
        offset, size = span
        changed = bytearray(data)
        changed[offset + size // 2] ^= 0x01
        with open(sys.argv[3], "wb") as f:
            f.write(changed)
        return
    sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main()
