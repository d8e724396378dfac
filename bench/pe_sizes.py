#!/usr/bin/env python3
"""Sizes of a Windows program: the whole file, its resources (.rsrc), data
appended after the image (an installer's archive), and the code and data
outside both. usage: pe_sizes.py FILE -> "file rsrc appended outside" """
import struct
import sys


def sizes(path):
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, pe + 6)[0]
    opt = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + opt
    rsrc = 0
    end = 0
    for i in range(count):
        name, _, _, raw_size, raw_ptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if name.rstrip(b"\0") == b".rsrc":
            rsrc = raw_size
        end = max(end, raw_ptr + raw_size)
    appended = max(0, len(data) - end)
    return len(data), rsrc, appended, len(data) - rsrc - appended


if __name__ == "__main__":
    print(*sizes(sys.argv[1]))
