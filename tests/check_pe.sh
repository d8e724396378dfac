#!/usr/bin/env bash
# Checks the product image: PE32 (32-bit), GUI subsystem, and imports from
# Windows' own DLLs only.
set -eu
exe=${1:?vlminst.exe}
dump=$(i686-w64-mingw32-objdump -p "$exe")
grep -q 'file format pei-i386' <<<"$dump" || { echo "not a PE32 image"; exit 1; }
grep -Eq '^Subsystem\s+0*2\s' <<<"$dump" || { echo "not a GUI-subsystem image"; exit 1; }
# The spooler's library is winspool.drv, not a .dll.
allowed='^((kernel32|user32|gdi32|advapi32|shell32|ole32|comdlg32|wsock32|msvcrt)\.dll|winspool\.drv)$'
status=0
for dll in $(awk '/DLL Name:/ {print tolower($3)}' <<<"$dump"); do
    if grep -Eq "$allowed" <<<"$dll"; then echo "imports $dll"; else echo "unexpected DLL: $dll"; status=1; fi
done
exit $status
