#!/usr/bin/env bash
# Wine test bench: one prefix per kind inside the build tree, headless, with a
# persistent wineserver, COM1 unmapped and HOME sandboxed.
#   winebench.sh setup KIND      make (once) and start the prefix
#   winebench.sh teardown KIND   stop its wineserver
#   winebench.sh run KIND CMD..  run a command in the prefix's environment
#   winebench.sh env KIND        print the environment (for a shell: eval)
# Kinds: 64, the x86_64 programs on 64-bit Windows (prefix64); 32, the i686
# programs on 64-bit Windows, as most users run the installer (prefix32on64);
# x86, the i686 programs on 32-bit Windows (prefix32). Where this machine
# cannot run 32-bit x86 code (or with VLM_WINE32_EMULATE=1), qemu/emu32.sh
# runs the i686 Linux side of Wine through a patched qemu-i386 (setup builds
# it into VLM_QEMU_DIR, default build/qemu) that is registered for i386 ELF
# files in a namespace of their own.
set -u
cmd=${1:?command}; kind=${2:?kind}; shift 2
root=${VLM_BENCH_ROOT:-$PWD/wine}
case "$kind" in
64) prefix=$root/prefix64 ;;
32) prefix=$root/prefix32on64 ;;
x86) prefix=$root/prefix32 ;;
*) echo "unknown kind $kind" >&2; exit 2 ;;
esac
SKIP=77
here=$(cd "$(dirname "$0")" && pwd)
export VLM_QEMU_DIR=${VLM_QEMU_DIR:-$(dirname "$root")/qemu}

export WINEPREFIX=$prefix
export HOME=$root/home$kind
export WINEDEBUG=${WINEDEBUG:--all}
# No menu entries under HOME, no runtime download prompts, and no mount
# manager: it would map COM1 to the machine's console.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;mountmgr.sys=d"
unset DISPLAY WAYLAND_DISPLAY
if [ "$kind" = x86 ]; then export WINEARCH=win32; wine=wine; else export WINEARCH=win64; wine=wine64; fi
[ -x /usr/lib/wine/$wine ] && wine=/usr/lib/wine/$wine
wine=("$wine")
launch=()
mode=

# 32-bit x86 code needs a kernel and CPU mode that some virtual machines
# lack; then it is emulated, or the kind is skipped with the reason.
if [ "$kind" != 64 ] && [ "$cmd" != env ]; then
    if [ "$cmd" = setup ]; then mode=$("$here/qemu/emu32.sh" prepare); else mode=$("$here/qemu/emu32.sh" status); fi
    if [ $? != 0 ] && [ "$cmd" != teardown ]; then echo "SKIP: ${mode#unavailable: }"; exit $SKIP; fi
    # Emulated, every Wine start (and any command run) gets a namespace of
    # its own where i386 programs go to qemu-i386. The wineserver is a
    # native program and stays out here: the sockets it makes for Wine's
    # programs then belong to this machine's network, where the modem
    # emulator listens and root binds 127.0.0.1:80. Wine's services, i386
    # programs in a win32 prefix, stay in the namespace of the start that
    # launched them, whose registration lives as long as they do.
    if [ "$mode" = emulated ]; then
        launch=("$here/qemu/emu32.sh" exec)
        wine=("${launch[@]}" "${wine[@]}")
    fi
fi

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
    mkdir -p "$HOME"
    wineserver -k >/dev/null 2>&1
    if [ ! -f "$prefix/.bench-ready" ]; then
        rm -rf "$prefix"
        WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d" "${wine[@]}" wineboot -i >/dev/null 2>&1
        wineserver -w
        "${wine[@]}" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
        # A crashing program prints its backtrace and ends, instead of leaving
        # a "Program Error" dialog that later cases would take for their own.
        "${wine[@]}" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
            >/dev/null 2>&1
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
    "${wine[@]}" cmd /c exit </dev/null >/dev/null 2>&1
    unmap_com1
    [ -e "$prefix/dosdevices/com1" ] && { echo "COM1 is still mapped"; exit 1; }
    echo "prefix $prefix ready${mode:+ (32-bit x86 programs: $mode)}"
    ;;
teardown)
    [ -d "$prefix" ] && wineserver -k >/dev/null 2>&1
    mountpoint -q "$root/drive_n$kind" && umount "$root/drive_n$kind"
    exit 0
    ;;
run)
    # The 32-bit programs post support logs to the maker's host: here it
    # leads to 127.0.0.2, where their tests serve the form, through a private
    # /etc/hosts in a mount namespace of the run's own (unshare makes its
    # mounts private, so nothing reaches the machine's own; in a chroot the
    # root must be a mount point for that, or a user namespace serves).
    # Without either, those cases skip and say why.
    if [ "$kind" != 64 ] && [ -n "${VLM_SUPPORT_HOST_NAME:-}" ] && [ -z "${VLM_HOSTS_MAPPED:-}" ] &&
        [ "$(id -u)" = 0 ]; then
        hosts=$root/hosts$kind
        { cat /etc/hosts; echo "127.0.0.2 $VLM_SUPPORT_HOST_NAME"; } >"$hosts"
        export VLM_HOSTS_MAPPED=1
        for ns in "--mount" "--user --map-root-user --mount"; do
            # shellcheck disable=SC2086
            unshare $ns true 2>/dev/null || continue
            # shellcheck disable=SC2086
            exec unshare $ns sh -c 'mount --bind "$0" /etc/hosts && exec "$@"' \
                "$hosts" "$0" run "$kind" "$@"
        done
    fi
    unmap_com1
    exe=$1; shift
    case "$exe" in
    *.exe) exec "${wine[@]}" "$exe" "$@" </dev/null ;;
    *) exec "${launch[@]}" "$exe" "$@" </dev/null ;;
    esac
    ;;
env)
    printf 'export WINEPREFIX=%q HOME=%q WINEDEBUG=%q WINEDLLOVERRIDES=%q WINEARCH=%q; unset DISPLAY\n' \
        "$WINEPREFIX" "$HOME" "$WINEDEBUG" "$WINEDLLOVERRIDES" "$WINEARCH"
    ;;
*) echo "unknown command $cmd" >&2; exit 2 ;;
esac
