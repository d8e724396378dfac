#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native
# unit tests and fuzz target, and the Wine tests of the Windows builds.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
cd build
# Twice as many tests as cores: a Wine test mostly waits for windows, pauses
# and time-outs of the program under test.
ctest --output-on-failure -j"$(( $(nproc) * 2 ))" --timeout 900
