#!/usr/bin/env python3
"""Checks the shipped image: a 32-bit GUI program that Windows 95 and NT 3.51
load. Windows refuses a program when one imported function is missing from its
DLL, so every import must be in product_imports.tsv with releases no newer than
Windows 95 and NT 3.51. And every imported DLL must be a KnownDLL on every NT
from 4.0 to 11 (known_dlls.tsv): any other is searched for in the program's
own folder first. And its code must run on the oldest processor those run on
with its atomic operations, the 486: no instruction of the Pentium Pro and
later (conditional moves, MMX, SSE) anywhere in it.
    check_image.py OBJDUMP vlminst.exe product_imports.tsv known_dlls.tsv"""
import re
import subprocess
import sys

NINE_X = ["95", "98", "ME"]
NT = ["3.1", "3.5", "3.51", "4.0", "2000", "XP", "2003", "Vista", "7", "8", "10"]
KNOWN_NT = ["4.0", "2000", "XP", "2003", "Vista", "7", "8", "8.1", "10", "11"]


def read_known_dlls(path):
    """dll -> (cells by release, note)"""
    known = {}
    for line in open(path, encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        fields = line.rstrip("\n").split("\t")
        cells = fields[1:1 + len(KNOWN_NT)]
        if len(cells) != len(KNOWN_NT) or any(c not in ("list", "import", "-") for c in cells):
            raise SystemExit(f"{path}: bad row {fields[0]}")
        known[fields[0].lower()] = (dict(zip(KNOWN_NT, cells)), "\t".join(fields[1 + len(KNOWN_NT):]))
    return known


def check_known_dlls(dlls, known, notes):
    problems = []
    for dll in sorted(dlls):
        if dll not in known:
            problems.append(f"{dll}: imported, but no KnownDLL of any NT (not in the KnownDLLs table)")
            continue
        cells, note = known[dll]
        unknown = [nt for nt in KNOWN_NT if cells[nt] == "-"]
        if not unknown:
            continue
        if note.startswith("accepted:"):
            notes.append(f"{dll} is no KnownDLL on NT {', '.join(unknown)}: {note}")
        else:
            problems.append(f"{dll}: imported, but no KnownDLL on NT {', '.join(unknown)}")
    return problems


# Mnemonics the 486 lacks (Pentium and later), and the MMX and SSE registers.
NEWER_THAN_486 = re.compile(
    r"\t(cmov\w+|fcmov\w+|f(u)?comip?|cpuid|rdtsc|rdpmc|rdmsr|wrmsr|cmpxchg8b|sysenter|sysexit)\b"
    r"|%x?mm\d")


def check_processor(objdump, exe):
    problems = []
    code = subprocess.run([objdump, "-d", "--no-show-raw-insn", exe], capture_output=True,
                          text=True, check=True).stdout
    found = []
    for line in code.splitlines():
        m = re.match(r"\s*([0-9a-f]+):\t", line)
        if m and NEWER_THAN_486.search(line):
            found.append(line.strip())
    if found:
        problems.append(f"{len(found)} instructions the 486 lacks, the first: {found[0]}")
    return problems


def main():
    objdump, exe, table_path, known_path = sys.argv[1:5]
    headers = subprocess.run([objdump, "-p", exe], capture_output=True, text=True, check=True).stdout
    sections = subprocess.run([objdump, "-h", exe], capture_output=True, text=True, check=True).stdout
    problems = []

    if "file format pei-i386" not in headers:
        problems.append("not a PE32 (32-bit) image")
    if not re.search(r"^Subsystem\s+0*2\s", headers, re.M):
        problems.append("not a GUI-subsystem image")
    major = int(re.search(r"^MajorSubsystemVersion\s+(\d+)", headers, re.M).group(1))
    minor = int(re.search(r"^MinorSubsystemVersion\s+(\d+)", headers, re.M).group(1))
    # NT 3.51 refuses an image whose subsystem version is newer than itself.
    if (major, minor) > (3, 51):
        problems.append(f"subsystem version {major}.{minor}: Windows NT 3.51 will not load it")
    flags = int(re.search(r"^DllCharacteristics\s+([0-9a-fA-F]+)", headers, re.M).group(1), 16)
    if not flags & 0x8000:
        problems.append("not marked terminal-server aware")
    # Address randomisation and no-execute data, where Windows has them.
    if flags & 0x0140 != 0x0140:
        problems.append("not marked for a random base and no-execute data")
    if re.search(r"^\s*\d+\s+\.debug", sections, re.M):
        problems.append("carries debug sections (ship it stripped)")
    if not re.search(r"^PointerToSymbolTable\s+0+$", headers, re.M) and "PointerToSymbolTable" in headers:
        problems.append("carries a symbol table (ship it stripped)")

    table = {}
    for line in open(table_path, encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        fields = line.rstrip("\n").split("\t")
        table[(fields[0].lower(), fields[1])] = (fields[2], fields[3])

    imports, dll = [], None
    for line in headers.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            dll = m.group(1).lower()
            continue
        m = re.match(r"\s*[0-9a-f]+\s+\d+\s+(\S+)$", line)
        if dll and m:
            imports.append((dll, m.group(1)))
        elif dll and not line.strip():
            dll = None
    if not imports:
        problems.append("no imports found: the dump format is not understood")

    for key in imports:
        if key not in table:
            problems.append(f"{key[0]} {key[1]}: not in {table_path} (which Windows has it?)")
            continue
        nine_x, nt = table[key]
        if nine_x not in NINE_X or NINE_X.index(nine_x) > 0:
            problems.append(f"{key[0]} {key[1]}: Windows 95 lacks it ({nine_x})")
        if nt not in NT or NT.index(nt) > NT.index("3.51"):
            problems.append(f"{key[0]} {key[1]}: Windows NT 3.51 lacks it ({nt})")

    problems += check_processor(objdump, exe)
    notes = []
    problems += check_known_dlls({d for d, _ in imports}, read_known_dlls(known_path), notes)

    print(f"{len(imports)} imports from {len({d for d, _ in imports})} DLLs checked")
    for note in notes:
        print("note:", note)
    for stale in sorted(set(table) - set(imports)):
        print(f"note: {stale[0]} {stale[1]} is in the table but no longer imported")
    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
