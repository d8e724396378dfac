#!/usr/bin/env bash
# Runs 32-bit x86 Linux programs (the 32-bit Wine loader and everything it
# starts) natively where the CPU runs them, and otherwise through our patched
# qemu-i386, registered for i386 ELF files in a private binfmt_misc of a user
# and mount namespace: nothing outside the build tree and the processes in
# that namespace changes.
#   emu32.sh status       prints "native", "emulated" or "unavailable: REASON";
#                         exits 0 when 32-bit programs can run, else 77
#   emu32.sh prepare      builds the emulator when it is needed and missing
#                         or out of date, then does what status does
#   emu32.sh prebuild     prepare for the build: never fails, says the state
#   emu32.sh exec CMD...  runs CMD natively or inside a new namespace (prints
#                         "SKIP: REASON" and exits 77 when it can't)
# VLM_QEMU_DIR: the build tree's cache folder (qemu-i386, the probe, logs).
# VLM_WINE32_EMULATE=1: emulate even where 32-bit code runs natively.
set -u
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
here=$(dirname "$self")
cache=${VLM_QEMU_DIR:?VLM_QEMU_DIR: the cache folder in the build tree}
qemu=$cache/qemu-i386
probe=$cache/probe32
SKIP=77
# i386 ELF executables and shared objects (e_machine 3), as QEMU registers them.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

# Inside a namespace made here: the user namespace is the one recorded.
inside() { [ "${VLM_WINE32_NS:-}" = "$(readlink /proc/self/ns/user)" ]; }

make_probe() {
    [ -x "$probe" ] && [ "$probe" -nt "$here/probe32.s" ] && return 0
    mkdir -p "$cache" &&
        as --32 -o "$probe.o" "$here/probe32.s" 2>/dev/null &&
        ld -m elf_i386 -o "$probe" "$probe.o" 2>/dev/null && rm -f "$probe.o"
}

# A globally registered i386 emulator would answer the probe (and then crawl
# or fail under Wine): that is no native execution.
global_emulator() {
    local f
    for f in /proc/sys/fs/binfmt_misc/*; do
        [ -f "$f" ] && grep -q '^enabled' "$f" 2>/dev/null &&
            grep -q '^magic 7f454c46010101000000000000000000020003' "$f" 2>/dev/null && return 0
    done
    return 1
}

# A real 32-bit program, with a time-out: `wine --version` would not do.
runs_natively() {
    timeout 10 "$probe" >/dev/null 2>&1
    [ $? = 32 ] && ! global_emulator
}

# Prints the state; 0 when usable.
status() {
    if inside; then echo emulated; return 0; fi
    if ! make_probe; then
        echo "unavailable: cannot assemble the 32-bit probe (binutils' as --32 and ld)"
        return $SKIP
    fi
    if [ "${VLM_WINE32_EMULATE:-0}" != 1 ] && runs_natively; then echo native; return 0; fi
    if [ -x "$qemu" ] && [ ! -e "$cache/unavailable" ]; then echo emulated; return 0; fi
    if [ -s "$cache/unavailable" ]; then
        echo "unavailable: $(cat "$cache/unavailable")"
    else
        echo "unavailable: no 32-bit x86 execution here and qemu-i386 is not built yet" \
            "(winebench.sh setup 32 builds it)"
    fi
    return $SKIP
}

# The emulator works when a 32-bit program runs through it in a namespace.
self_test() {
    local rc
    timeout 20 "$qemu" "$probe" >/dev/null 2>&1
    rc=$?
    [ $rc = 32 ] || { echo "the built qemu-i386 does not run the probe (status $rc)"; return 1; }
    VLM_WINE32_NS= timeout 20 unshare --user --map-root-user --mount --fork \
        "$self" __inner "$probe" 2>"$cache/selftest.log"
    rc=$?
    [ $rc = 32 ] && return 0
    echo "the namespace does not run 32-bit programs through qemu-i386 (status $rc):" \
        "$(tail -1 "$cache/selftest.log")"
    return 1
}

prepare() {
    local st reason
    st=$(status) && [ "$st" = native ] && { echo native; return 0; }
    inside && { echo emulated; return 0; }
    make_probe || { status; return $SKIP; }
    mkdir -p "$cache"
    # One build at a time; the others wait for it and reuse it.
    exec 9>"$cache/.lock"
    flock 9
    rm -f "$cache/unavailable"
    # build.sh reports progress and, on failure, its reason on stderr.
    "$here/build.sh" "$cache" 2>&1 | tee "$cache/build.msg" >&2
    if [ "${PIPESTATUS[0]}" != 0 ]; then
        reason=$(grep '^cannot build' "$cache/build.msg" | tail -1)
        echo "${reason:-cannot build qemu-i386: see $cache/build.msg}" >"$cache/unavailable"
    elif ! reason=$(self_test); then
        echo "$reason" >"$cache/unavailable"
    fi
    # Told while the lock is held: a prepare that waited removes the verdict
    # when it gets the lock, and must not be taken for "emulated" meanwhile.
    st=$(status)
    local rc=$?
    flock -u 9
    echo "$st"
    return $rc
}

case "${1:-}" in
status) status ;;
prepare) prepare ;;
prebuild)
    st=$(prepare)
    echo "32-bit x86 programs: $st"
    exit 0
    ;;
exec)
    shift
    if inside; then exec "$@"; fi
    st=$(status) || { echo "SKIP: ${st#unavailable: }"; exit $SKIP; }
    [ "$st" = native ] && exec "$@"
    # --kill-child: a command killed from outside (a ctest time-out) takes
    # its direct child with it.
    exec unshare --user --map-root-user --mount --fork --kill-child "$self" __inner "$@"
    ;;
__inner)
    # Now root of a new user namespace, alone in its mount namespace.
    # Linux 6.7 and later give it a binfmt_misc of its own.
    shift
    if ! mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null; then
        echo "SKIP: no private binfmt_misc in a user namespace (needs Linux 6.7 or later)" >&2
        exit $SKIP
    fi
    # P: keep argv[0]; O: qemu gets the program as an open file; C: its
    # credentials; F: qemu-i386 is opened now, so the registration holds
    # whatever becomes of the file later.
    if ! printf ':vlm-i386:M::%s:%s:%s:POCF' "$magic" "$mask" "$qemu" \
        >/proc/sys/fs/binfmt_misc/register 2>/dev/null; then
        echo "SKIP: cannot register qemu-i386 in the private binfmt_misc" >&2
        exit $SKIP
    fi
    VLM_WINE32_NS=$(readlink /proc/self/ns/user)
    export VLM_WINE32_NS
    exec "$@"
    ;;
*)
    echo "usage: emu32.sh status|prepare|exec CMD..." >&2
    exit 2
    ;;
esac
