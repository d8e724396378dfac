#!/usr/bin/env python3
"""Cases for the payload decoder's unit tests, made with the build's own
packer and Python's lzma (liblzma) as the reference: OUT/bcj_*.plain and
OUT/bcj_*.x86 (a file and what liblzma's x86 branch filter makes of it), and
OUT/stream_*.vlp with OUT/stream_*_ID.bin (a packed stream and its entries),
and OUT/fuzz_seeds, the payload fuzz target's first inputs (a mode byte, then
a stream).

usage: make_payload_cases.py OUT
"""
import os
import random
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tools", "payload"))
import pack_payload  # noqa: E402


def branchy(rng, size):
    """Bytes dense in what the branch filter looks at: E8 and E9 with
    operands whose top byte is 00 or FF, runs of them, and the bytes
    between."""
    out = bytearray()
    while len(out) < size:
        pick = rng.random()
        if pick < 0.35:
            out += bytes([rng.choice((0xE8, 0xE9))]) + rng.randbytes(3) + \
                bytes([rng.choice((0x00, 0xFF, 0x00, 0xFF, 0x01, 0xFE))])
        elif pick < 0.5:
            out += bytes([rng.choice((0xE8, 0xE9)) for _ in range(rng.randint(1, 4))])
        elif pick < 0.6:
            out += bytes([rng.choice((0x00, 0xFF))]) * rng.randint(1, 5)
        else:
            out += rng.randbytes(rng.randint(1, 6))
    return bytes(out[:size])


def machine_code(size):
    """Real x86 code: the .text section of the interpreter's program or
    library, whichever holds more (both ELF files for x86-64 here; the
    calls and jumps are encoded as on x86)."""
    import sysconfig
    candidates = [os.path.realpath(sys.executable),
                  os.path.join(sysconfig.get_config_var("LIBDIR") or "",
                               sysconfig.get_config_var("LDLIBRARY") or "")]
    best = b""
    for path in candidates:
        if os.path.isfile(path):
            with open(path, "rb") as f:
                text = elf_text(f.read())
            if len(text) > len(best):
                best = text
    return (best * (size // max(len(best), 1) + 1))[:size]


def elf_text(elf):
    if elf[:4] != b"\x7fELF" or elf[4] != 2:
        return b""
    shoff, = struct.unpack_from("<Q", elf, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", elf, 0x3A)
    names_at = struct.unpack_from("<Q", elf, shoff + shstrndx * shentsize + 0x18)[0]
    for i in range(shnum):
        name, _, _, _, offset, size = struct.unpack_from("<IIQQQQ", elf, shoff + i * shentsize)
        if elf[names_at + name:names_at + name + 6] == b".text\0":
            return elf[offset:offset + size]
    return b""


def fake_program(body):
    """A PE header for x86 in front of some code, as the packer recognises
    programs."""
    header = bytearray(0x80)
    header[:2] = b"MZ"
    struct.pack_into("<I", header, 60, 0x40)
    header[0x40:0x44] = b"PE\0\0"
    struct.pack_into("<H", header, 0x44, 0x14C)
    return bytes(header) + body


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(1709)
    bcj = {
        "tiny": [branchy(rng, n) for n in range(12)],
        "branchy": [branchy(rng, 70000)],
        "code": [machine_code(150000)],
    }
    for name, files in bcj.items():
        for i, data in enumerate(files):
            write(os.path.join(out, "bcj_%s%d.plain" % (name, i)), data)
            write(os.path.join(out, "bcj_%s%d.x86" % (name, i)), pack_payload.bcj_x86(data))
    text = b"".join(b"Velmora line %d: the quick brown fox\r\n" % i for i in range(300))
    streams = {
        # Several kinds, a program among them, an empty file.
        "mixed": [(132, "vlmr.exe", fake_program(machine_code(40000))),
                  (146, "readme.txt", text),
                  (150, "msvcr71.dll", fake_program(branchy(rng, 3000))),
                  (145, "sample.txt", b""),
                  (135, "deskof.pcx", rng.randbytes(2000) * 3)],
        # Small enough to change every byte of.
        "small": [(173, "sample.cvr", text[:700]), (174, "sample.fbk", b"Fax,Book\r\n" * 20)],
        "picture": [(131, "product.bmp", b"BM" + bytes(range(256)) * 40)],
    }
    seeds = os.path.join(out, "fuzz_seeds")
    os.makedirs(seeds, exist_ok=True)
    for name, entries in streams.items():
        stream = pack_payload.pack_stream(entries)
        write(os.path.join(out, "stream_%s.vlp" % name), stream)
        for res_id, _, data in entries:
            write(os.path.join(out, "stream_%s_%d.bin" % (name, res_id)), data)
        for mode in (0, 1, 0x81):
            write(os.path.join(seeds, "%s_%02x" % (name, mode)), bytes([mode]) + stream)


if __name__ == "__main__":
    main()
