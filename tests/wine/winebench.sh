#!/usr/bin/env bash
# Wine test bench: prefixes inside the build tree, headless, each with a
# persistent wineserver, COM1 unmapped and HOME sandboxed.
#   winebench.sh setup KIND          make the kind's template prefix (once) and
#                                    its lanes anew from it, and start them
#   winebench.sh teardown KIND       stop the lanes' wineservers
#   winebench.sh run KIND CMD..      run a command in a lane of the kind
#   winebench.sh env KIND            print the lane's environment (for a shell: eval)
#   winebench.sh scratch KIND CMD..  run CMD (with VLM_SCRATCH=1) where the
#                                    kind's lane is a throw-away copy of its
#                                    template, with a server of its own; the copy
#                                    is removed afterwards
# Kinds: 64, the x86_64 programs on 64-bit Windows (prefix64); 32, the i686
# programs on 64-bit Windows, as most users run the installer (prefix32on64);
# x86, the i686 programs on 32-bit Windows (prefix32). Where this machine
# cannot run 32-bit x86 code (or with VLM_WINE32_EMULATE=1), qemu/emu32.sh
# runs the i686 Linux side of Wine through a patched qemu-i386 (setup builds
# it into VLM_QEMU_DIR, default build/qemu) that is registered for i386 ELF
# files in a namespace of their own.
# Lanes: a kind has VLM_WINE_LANES prefixes (default 2), copies of its
# template made anew by every setup (prefix64, prefix64-2, ...), so that its
# tests can run side by side, one per lane. ctest gives each test its lane
# (resource allocation, see WineTests.cmake: CTEST_RESOURCE_GROUP_0_<TYPE> is
# "id:N,slots:1"); otherwise VLM_BENCH_LANE names it, or lane 1. A command run
# in a lane also holds the lane's lock, so that nothing shares it by mistake.
set -u
cmd=${1:?command}; kind=${2:?kind}; shift 2
root=${VLM_BENCH_ROOT:-$PWD/wine}
case "$kind" in
64) name=prefix64; type=WINE64 ;;
32) name=prefix32on64; type=WINE32 ;;
x86) name=prefix32; type=WINE32ON32 ;;
*) echo "unknown kind $kind" >&2; exit 2 ;;
esac
SKIP=77
here=$(cd "$(dirname "$0")" && pwd)
self=$here/$(basename "$0")
export VLM_QEMU_DIR=${VLM_QEMU_DIR:-$(dirname "$root")/qemu}
lanes=${VLM_WINE_LANES:-2}
template=$root/template-$name

# The lane of this command: ctest's allocation, else VLM_BENCH_LANE, else 1.
alloc=CTEST_RESOURCE_GROUP_0_$type
lane=${!alloc:-}
lane=${lane#id:}; lane=${lane%%,*}
lane=${lane:-${VLM_BENCH_LANE:-1}}
# Everything of lane n is named after the kind, with "-n" from lane 2 on.
suffix() { [ "$1" = 1 ] && echo "" || echo "-$1"; }
lane_prefix() { echo "$root/$name$(suffix "$1")"; }
lane_home() { echo "$root/home$kind$(suffix "$1")"; }
if [ -n "${VLM_SCRATCH_PREFIX:-}" ]; then
    prefix=$VLM_SCRATCH_PREFIX; home=$(dirname "$prefix")/home
else
    prefix=$(lane_prefix "$lane"); home=$(lane_home "$lane")
fi

export WINEPREFIX=$prefix HOME=$home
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

unmap_com1() { rm -f "$1/dosdevices/com1"; }

# Wine's stand-ins for the dialog fonts (MS Sans Serif, Tahoma) come with the
# package fonts-wine, but this Wine does not load them from its data folder:
# the prefix gets them in its own Fonts folder. Without them the checks that
# measure text say so.
install_wine_fonts() {
    local fonts=/usr/share/wine/fonts
    [ -d "$fonts" ] && cp -u "$fonts"/*.ttf "$fonts"/*.fon "$1/drive_c/windows/Fonts/" 2>/dev/null
    return 0
}

# The template: a new prefix, made once per build tree (wineboot takes the
# longest part of a setup).
make_template() {
    [ -f "$template/.bench-ready" ] && return 0
    rm -rf "$template"
    local home=$root/home-template$kind
    mkdir -p "$home"
    (
        export WINEPREFIX=$template HOME=$home
        WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d" "${wine[@]}" wineboot -i >/dev/null 2>&1
        wineserver -w
        "${wine[@]}" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
        # A crashing program prints its backtrace and ends, instead of leaving
        # a "Program Error" dialog that later cases would take for their own.
        "${wine[@]}" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
            >/dev/null 2>&1
        wineserver -w
    )
    unmap_com1 "$template"
    install_wine_fonts "$template"
    # The user's folders that wineboot linked to HOME lead to the template's
    # own: each copy links them to its own HOME instead.
    echo "$home" >"$template/.bench-home"
    touch "$template/.bench-ready"
}

# A prefix copied from the template and started: new_prefix PREFIX HOME DRIVES
# (DRIVES: the folder of its drives M: and N:).
new_prefix() {
    local p=$1 h=$2 drives=$3 old link target
    WINEPREFIX=$p wineserver -k >/dev/null 2>&1
    if [ -d "$drives/drive_n" ] && mountpoint -q "$drives/drive_n"; then umount "$drives/drive_n"; fi
    rm -rf "$p" "$h" "$drives"
    cp -a "$template" "$p" || return 1
    mkdir -p "$h"
    old=$(cat "$template/.bench-home")
    while IFS= read -r link; do
        target=$(readlink "$link")
        case "$target" in "$old"*) ln -sfn "$h${target#"$old"}" "$link" ;; esac
    done < <(find "$p/drive_c/users" -type l)
    # Drive M: for cases that need a second drive, and a temporary file that
    # fails every write (it is /dev/full) for the profile writer.
    mkdir -p "$drives/drive_m/full" "$drives/drive_m/ioerr"
    ln -sfn "$drives/drive_m" "$p/dosdevices/m:"
    ln -sfn /dev/full "$drives/drive_m/full/vlmr.TMP"
    # ...and a configuration file whose every read fails (an I/O error).
    ln -sfn /proc/self/mem "$drives/drive_m/ioerr/vlmr.ini"
    # Drive N: is a disk of 1 MiB that fills up, for the cases of a full
    # disk: a tmpfs, which only root can mount; the cases check its size and
    # skip without it.
    mkdir -p "$drives/drive_n"
    if mount -t tmpfs -o size=1m vlmsmall "$drives/drive_n" 2>/dev/null; then
        ln -sfn "$drives/drive_n" "$p/dosdevices/n:"
    else
        rm -f "$p/dosdevices/n:"
    fi
    # A persistent server keeps each start short; warm it up so that Wine's
    # background services do not inherit ctest's output pipe.
    (
        export WINEPREFIX=$p HOME=$h
        (setsid wineserver -p -f </dev/null >/dev/null 2>&1 &)
        sleep 0.5
        "${wine[@]}" cmd /c exit </dev/null >/dev/null 2>&1
    )
    unmap_com1 "$p"
    [ -e "$p/dosdevices/com1" ] && { echo "COM1 is still mapped in $p"; return 1; }
    return 0
}

stop_prefix() {
    local p=$1 drives=$2
    [ -d "$p" ] && WINEPREFIX=$p wineserver -k >/dev/null 2>&1
    if mountpoint -q "$drives/drive_n" 2>/dev/null; then umount "$drives/drive_n"; fi
    return 0
}

# Where a prefix keeps its drives M: and N: (beside it, named after it).
drives_of() { echo "$1.drives"; }

case "$cmd" in
setup)
    mkdir -p "$root"
    make_template || exit 1
    pids=()
    for n in $(seq "$lanes"); do
        p=$(lane_prefix "$n")
        new_prefix "$p" "$(lane_home "$n")" "$(drives_of "$p")" &
        pids+=($!)
    done
    rc=0
    for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
    [ $rc = 0 ] || exit 1
    echo "$lanes prefixes of kind $kind ready${mode:+ (32-bit x86 programs: $mode)}"
    ;;
teardown)
    for n in $(seq "$lanes"); do
        p=$(lane_prefix "$n")
        stop_prefix "$p" "$(drives_of "$p")"
    done
    exit 0
    ;;
scratch)
    [ -f "$template/.bench-ready" ] || { echo "no template: run setup $kind first"; exit 1; }
    scratch=$(mktemp -d "$root/scratch-$name.XXXXXX")
    p=$scratch/prefix
    new_prefix "$p" "$scratch/home" "$(drives_of "$p")" || { rm -rf "$scratch"; exit 1; }
    VLM_SCRATCH=1 VLM_SCRATCH_PREFIX=$p WINEPREFIX=$p HOME=$scratch/home "$@"
    rc=$?
    stop_prefix "$p" "$(drives_of "$p")"
    rm -rf "$scratch"
    exit $rc
    ;;
run)
    exe=$1
    # The 32-bit programs post support logs to the maker's host: here it
    # leads to 127.0.0.2, where their tests serve the form, through a private
    # /etc/hosts in a mount namespace of the run's own (unshare makes its
    # mounts private, so nothing reaches the machine's own; in a chroot the
    # root must be a mount point for that, or a user namespace serves).
    # Without either, those cases skip and say why.
    if [ "$kind" != 64 ] && [ -n "${VLM_SUPPORT_HOST_NAME:-}" ] && [ -z "${VLM_HOSTS_MAPPED:-}" ] &&
        [ "$(id -u)" = 0 ]; then
        hosts=$(drives_of "$prefix")/hosts
        { cat /etc/hosts 2>/dev/null || echo "127.0.0.1 localhost"; echo "127.0.0.2 $VLM_SUPPORT_HOST_NAME"; } >"$hosts"
        export VLM_HOSTS_MAPPED=1
        for ns in "--mount" "--user --map-root-user --mount"; do
            # shellcheck disable=SC2086
            unshare $ns true 2>/dev/null || continue
            # shellcheck disable=SC2086
            exec unshare $ns "$here/with_etc_file.sh" "$hosts" hosts "$self" run "$kind" "$@"
        done
    fi
    [ -d "$prefix" ] || { echo "no prefix $prefix: run setup $kind first"; exit 1; }
    unmap_com1 "$prefix"
    shift
    # The lane's lock, held by flock itself: the programs do not inherit it.
    case "$exe" in
    *.exe) exec flock -o "$prefix.lock" "${wine[@]}" "$exe" "$@" </dev/null ;;
    *) exec flock -o "$prefix.lock" "${launch[@]}" "$exe" "$@" </dev/null ;;
    esac
    ;;
env)
    printf 'export WINEPREFIX=%q HOME=%q WINEDEBUG=%q WINEDLLOVERRIDES=%q WINEARCH=%q VLM_DRIVE_M=%q; unset DISPLAY\n' \
        "$WINEPREFIX" "$HOME" "$WINEDEBUG" "$WINEDLLOVERRIDES" "$WINEARCH" "$(drives_of "$prefix")/drive_m"
    ;;
*) echo "unknown command $cmd" >&2; exit 2 ;;
esac
