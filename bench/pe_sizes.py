#!/usr/bin/env python3
"""Sizes of a Windows program: the whole file, its resources (.rsrc), data
appended after the image (an installer's archive), the code and data outside
those and the signature, its packed payload (the RCDATA resource PAYLOAD, 0
without one) and its Authenticode signature (0 when unsigned).
usage: pe_sizes.py FILE -> "file rsrc appended outside payload signature" """
import struct
import sys


def resource_span(data, type_id, name):
    """File offset and size of the first language of resource type_id/name,
    or None."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, pe + 6)[0]
    table = pe + 24 + struct.unpack_from("<H", data, pe + 20)[0]
    for i in range(count):
        section, _, va, _, rsrc_ptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if section.rstrip(b"\0") == b".rsrc":
            break
    else:
        return None

    def entries(offset):
        named, ids = struct.unpack_from("<HH", data, rsrc_ptr + offset + 12)
        for k in range(named + ids):
            key, target = struct.unpack_from("<II", data, rsrc_ptr + offset + 16 + 8 * k)
            if key & 0x80000000:
                at = rsrc_ptr + (key & 0x7FFFFFFF)
                length = struct.unpack_from("<H", data, at)[0]
                key = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield key, target & 0x7FFFFFFF

    for key, target in entries(0):
        if key == type_id:
            for key2, target2 in entries(target):
                if key2 == name:
                    _, leaf = next(entries(target2))
                    rva, size = struct.unpack_from("<II", data, rsrc_ptr + leaf)
                    return rsrc_ptr + rva - va, size
    return None


def sizes(path):
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, pe + 6)[0]
    opt = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + opt
    rsrc = payload = 0
    end = 0
    for i in range(count):
        name, _, _, raw_size, raw_ptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if name.rstrip(b"\0") == b".rsrc":
            rsrc = raw_size
            span = resource_span(data, 10, "PAYLOAD")
            payload = span[1] if span else 0
        end = max(end, raw_ptr + raw_size)
    # A signature lies after the image too; it is no archive.
    at, signature = struct.unpack_from("<II", data, pe + 24 + (96 if opt == 224 else 112) + 4 * 8)
    stop = at if at and at + signature == len(data) else len(data)
    appended = max(0, stop - end)
    return (len(data), rsrc, appended, len(data) - rsrc - appended - signature, payload,
            signature)


if __name__ == "__main__":
    print(*sizes(sys.argv[1]))
