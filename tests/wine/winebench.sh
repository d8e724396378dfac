#!/usr/bin/env bash
# Wine test bench: one prefix per kind inside the build tree, headless, with a
# persistent wineserver, COM1 unmapped and HOME sandboxed.
#   winebench.sh setup KIND      make (once) and start the prefix; KIND 64 or 32
#   winebench.sh teardown KIND   stop its wineserver
#   winebench.sh run KIND CMD..  run a command in the prefix's environment
#   winebench.sh env KIND        print the environment (for a shell: eval)
set -u
cmd=${1:?command}; kind=${2:?kind}; shift 2
root=${VLM_BENCH_ROOT:-$PWD/wine}
prefix=$root/prefix$kind
SKIP=77

export WINEPREFIX=$prefix
export HOME=$root/home$kind
export WINEDEBUG=${WINEDEBUG:--all}
# No menu entries under HOME, no runtime download prompts, and no mount
# manager: it would map COM1 to the machine's console.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;mountmgr.sys=d"
unset DISPLAY WAYLAND_DISPLAY
if [ "$kind" = 32 ]; then export WINEARCH=win32; wine=wine; else export WINEARCH=win64; wine=wine64; fi
[ -x /usr/lib/wine/$wine ] && wine=/usr/lib/wine/$wine

# 32-bit x86 code needs a kernel and CPU mode that some virtual machines lack.
can_run_32() { /usr/lib/wine/wine --version >/dev/null 2>&1; }

unmap_com1() { rm -f "$prefix/dosdevices/com1"; }

# Wine's stand-ins for the dialog fonts (MS Sans Serif, Tahoma) come with the
# package fonts-wine, but this Wine does not load them from its data folder:
# the prefix gets them in its own Fonts folder. Without them the checks that
# measure text say so.
install_wine_fonts() {
    local fonts=/usr/share/wine/fonts
    [ -d "$fonts" ] && cp -u "$fonts"/*.ttf "$fonts"/*.fon "$1/drive_c/windows/Fonts/" 2>/dev/null
    return 0
}

case "$cmd" in
setup)
    if [ "$kind" = 32 ] && ! can_run_32; then
        echo "SKIP: this machine cannot run 32-bit x86 programs (no 32-bit Wine)"; exit $SKIP
    fi
    mkdir -p "$HOME"
    wineserver -k >/dev/null 2>&1
    if [ ! -f "$prefix/.bench-ready" ]; then
        rm -rf "$prefix"
        WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d" $wine wineboot -i >/dev/null 2>&1
        wineserver -w
        $wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
        wineserver -w
        touch "$prefix/.bench-ready"
    fi
    unmap_com1
    install_wine_fonts "$prefix"
    # Drive M: for cases that need a second drive, and a temporary file that
    # fails every write (it is /dev/full) for the profile writer.
    mkdir -p "$root/drive_m$kind/full"
    ln -sfn "$root/drive_m$kind" "$prefix/dosdevices/m:"
    ln -sfn /dev/full "$root/drive_m$kind/full/vlmr.TMP"
    # ...and a configuration file whose every read fails (an I/O error).
    mkdir -p "$root/drive_m$kind/ioerr"
    ln -sfn /proc/self/mem "$root/drive_m$kind/ioerr/vlmr.ini"
    # Drive N: is a disk of 1 MiB that fills up, for the cases of a full
    # disk: a tmpfs, which only root can mount; the cases check its size and
    # skip without it.
    small=$root/drive_n$kind
    mkdir -p "$small"
    if mountpoint -q "$small" || mount -t tmpfs -o size=1m vlmsmall "$small" 2>/dev/null; then
        ln -sfn "$small" "$prefix/dosdevices/n:"
    else
        rm -f "$prefix/dosdevices/n:"
    fi
    # A persistent server keeps each start short; warm it up so that Wine's
    # background services do not inherit ctest's output pipe.
    (setsid wineserver -p -f </dev/null >/dev/null 2>&1 &)
    sleep 0.5
    $wine cmd /c exit </dev/null >/dev/null 2>&1
    unmap_com1
    [ -e "$prefix/dosdevices/com1" ] && { echo "COM1 is still mapped"; exit 1; }
    echo "prefix $prefix ready"
    ;;
teardown)
    [ -d "$prefix" ] && wineserver -k >/dev/null 2>&1
    mountpoint -q "$root/drive_n$kind" && umount "$root/drive_n$kind"
    exit 0
    ;;
run)
    if [ "$kind" = 32 ] && ! can_run_32; then echo "SKIP: no 32-bit Wine here"; exit $SKIP; fi
    unmap_com1
    exe=$1; shift
    case "$exe" in *.exe) exec $wine "$exe" "$@" </dev/null ;; *) exec "$exe" "$@" </dev/null ;; esac
    ;;
env)
    printf 'export WINEPREFIX=%q HOME=%q WINEDEBUG=%q WINEDLLOVERRIDES=%q WINEARCH=%q; unset DISPLAY\n' \
        "$WINEPREFIX" "$HOME" "$WINEDEBUG" "$WINEDLLOVERRIDES" "$WINEARCH"
    ;;
*) echo "unknown command $cmd" >&2; exit 2 ;;
esac
