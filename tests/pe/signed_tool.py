#!/usr/bin/env python3
"""Checks of a signed Windows program for the signing test:
  signed_tool.py checksum FILE      exit 0 when the PE checksum in the header
                                    is the file's (and not left at 0)
  signed_tool.py alter FILE OUT     OUT: FILE with one byte in the middle of
                                    its RCDATA resource PAYLOAD changed
"""
import struct
import sys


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


def payload_span(data):
    """File offset and size of the resource RCDATA "PAYLOAD"."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, pe + 6)[0]
    table = pe + 24 + struct.unpack_from("<H", data, pe + 20)[0]
    for i in range(count):
        name, _, va, raw_size, raw_ptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if name.rstrip(b"\0") == b".rsrc":
            break
    else:
        raise SystemExit("no .rsrc section")

    def entries(offset):
        named, ids = struct.unpack_from("<HH", data, raw_ptr + offset + 12)
        for k in range(named + ids):
            key, target = struct.unpack_from("<II", data, raw_ptr + offset + 16 + 8 * k)
            if key & 0x80000000:
                at = raw_ptr + (key & 0x7FFFFFFF)
                length = struct.unpack_from("<H", data, at)[0]
                key = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield key, target

    for key, target in entries(0):
        if key == 10:  # RT_RCDATA
            for name, target2 in entries(target & 0x7FFFFFFF):
                if name == "PAYLOAD":
                    _, leaf = next(entries(target2 & 0x7FFFFFFF))
                    rva, size = struct.unpack_from("<II", data, raw_ptr + leaf)
                    return raw_ptr + rva - va, size
    raise SystemExit("no RCDATA PAYLOAD")


def main():
    cmd, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = f.read()
    if cmd == "checksum":
        stored, computed = checksum(data)
        print("PE checksum %08X, computed %08X" % (stored, computed))
        sys.exit(0 if stored and stored == computed else 1)
    if cmd == "alter":
        offset, size = payload_span(data)
        changed = bytearray(data)
        changed[offset + size // 2] ^= 0x01
        with open(sys.argv[3], "wb") as f:
            f.write(changed)
        return
    sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main()
