#!/usr/bin/env bash
# Installs what is missing, builds, and starts the installer under Wine in a
# prefix inside the build tree. Without $DISPLAY it runs under Xvfb and saves
# a screenshot to build/screenshot.png. Arguments go to vlminst.exe.
set -euo pipefail
cd "$(dirname "$0")"
layer=$PWD/tests/wine/qemu/emu32.sh
export VLM_QEMU_DIR=$PWD/build/qemu
# VLM_RUN_32 is set when this script runs again inside the emulation layer.
if [ -z "${VLM_RUN_32:-}" ]; then
    tools/install-deps.sh all
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$(nproc)"
    # The product is the 32-bit build. Where this machine cannot run 32-bit
    # x86 code (or with VLM_WINE32_EMULATE=1), the i386 Wine runs through a
    # patched qemu-i386 in a namespace of its own (tests/wine/qemu): run the
    # rest of this script in there.
    export VLM_RUN_32
    VLM_RUN_32=$("$layer" prepare) || true
    if [ "$VLM_RUN_32" = emulated ]; then
        echo "32-bit x86 programs run through $VLM_QEMU_DIR/qemu-i386."
        exec "$layer" exec "$0" "$@"
    fi
fi

root=$PWD/build/wine-run
export WINEPREFIX=$root/prefix HOME=$root/home WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;mountmgr.sys=d"
mkdir -p "$HOME"
# Without any way to run 32-bit x86 code, the 64-bit build of the same
# sources stands in.
if [ "$VLM_RUN_32" = native ] || [ "$VLM_RUN_32" = emulated ]; then
    exe=$PWD/build/win_i686/bin/vlminst.exe; wine=/usr/lib/wine/wine
else
    echo "No 32-bit x86 programs here (${VLM_RUN_32#unavailable: }): running the 64-bit build."
    exe=$PWD/build/win_x86_64/bin/vlminst.exe; wine=/usr/lib/wine/wine64
fi
if [ ! -f "$WINEPREFIX/.ready" ]; then
    WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d" $wine wineboot -i >/dev/null 2>&1
    wineserver -w
    # Framed windows: with managed ones every close costs seconds.
    $wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.ready"
fi
rm -f "$WINEPREFIX/dosdevices/com1" # COM1 is the machine's console here
# Wine's own dialog fonts: this Wine does not load them from its data folder.
cp -u /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true

if [ -n "${DISPLAY:-}" ]; then
    exec $wine "$exe" "$@"
fi
# A picture in a substitute font would show a layout no user sees.
if [ ! -e "$WINEPREFIX/drive_c/windows/Fonts/tahoma.ttf" ]; then
    echo "Wine's own fonts are missing (Debian package fonts-wine): no screenshot" >&2
    exit 1
fi
Xvfb :73 -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
export DISPLAY=:73
sleep 1
$wine "$exe" "$@" &
sleep "${VLM_SCREENSHOT_AFTER:-8}"
xwd -root -silent | convert xwd:- build/screenshot.png
echo "Screenshot: build/screenshot.png"
