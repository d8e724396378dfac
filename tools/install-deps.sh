#!/usr/bin/env bash
# Installs the Debian packages that building and testing need (test.sh), and
# with "all" also those that only run.sh's screenshot and the benchmarks use,
# when any is missing. Needs root (apt-get); does nothing when all are present.
#   tools/install-deps.sh [all]
set -euo pipefail
packages=(cmake make g++ clang libclang-rt-14-dev googletest libgtest-dev
          g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
          wine wine64 wine32:i386 fonts-wine python3 git
          # the compressed payload's decoder
          lzma-dev
          # qemu-i386 for 32-bit Wine where the CPU mode is missing (tests/wine/qemu):
          # unpacking Debian's QEMU source and building it.
          dpkg-dev xz-utils patch gcc binutils meson ninja-build pkg-config flex bison
          libglib2.0-dev)
if [ "${1:-}" = all ]; then
    # run.sh's screenshot without a display, and the peer installer of the benchmarks
    packages+=(xvfb xauth x11-apps imagemagick nsis)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" != 0 ]; then echo "run as root to install packages" >&2; exit 1; fi
export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
