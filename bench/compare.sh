#!/usr/bin/env bash
# Every figure of the size and speed goals in one run, each with its peer or
# floor and the ratio: the product's sizes against an NSIS LZMA installer of
# the same payload built here with makensis, the install run and the launch
# against their mandated pauses and a minimal window program, and the
# responsiveness probe. Run by hand in the build folder after building:
#   ../bench/compare.sh [runs]
set -u
build=$PWD
src=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
export VLM_BENCH_ROOT=$build/wine
wb="$src/tests/wine/winebench.sh"
bin=$build/win_x86_64/bin
product=$build/prod_i686/bin/vlminst.exe
[ -f "$product" ] || { echo "build first: $product is missing"; exit 2; }
command -v makensis >/dev/null || { echo "makensis missing (tools/install-deps.sh all installs nsis)"; exit 2; }
# The benchmarks are no part of the test build: build them here.
cmake --build "$build/win_x86_64" --target by_hand >/dev/null || { echo "cannot build the benchmarks"; exit 2; }

# The peer: the same 43 files in an NSIS LZMA installer.
payload=$(sed -n 's/^VLM_PAYLOAD_DIR:PATH=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
    echo 'Unicode false'
    echo "OutFile \"$work/peer.exe\""
    echo 'SetCompressor /SOLID /FINAL lzma'
    echo 'RequestExecutionLevel user'
    echo 'InstallDir "$TEMP\velmora"'
    echo 'Section'
    echo 'SetOutPath "$INSTDIR"'
    grep -o '{[0-9]*, "[^"]*"' "$src/src/install/payload_catalogue.cpp" | sed 's/.*"\(.*\)"/\1/' |
    while read -r name; do
        file="$payload/$name"
        [ -f "$file" ] || file="$build/prod_i686/bin/$name"
        echo "File \"$file\""
    done
    echo 'SectionEnd'
} >"$work/peer.nsi"
makensis -V1 "$work/peer.nsi" >/dev/null || { echo "makensis failed"; exit 2; }

read -r our_file our_rsrc _ _ < <(python3 "$src/bench/pe_sizes.py" "$product")
our_outside=$((our_file - our_rsrc))
read -r peer_file peer_rsrc peer_data peer_outside < <(python3 "$src/bench/pe_sizes.py" "$work/peer.exe")
peer_stub=$((peer_file - peer_data))
debug=$(stat -c %s "$product.debug" 2>/dev/null || echo 0)

ratio() { python3 -c "print('%.3f' % ($1 / $2))"; }

"$wb" setup 64 >/dev/null 2>&1
install=$("$wb" run 64 "$bin/install_bench.exe" "$runs" | sed -n 's/^median \([0-9.]*\) ms.*/\1/p')
launch=$("$wb" run 64 "$bin/launch_bench.exe" "$runs" | tail -1)
beyond=$(echo "$launch" | sed -n 's/.*page 204 \([0-9]*\) ms beyond.*/\1/p')
minimal=$(echo "$launch" | sed -n 's/.*minimal program \([0-9]*\) ms.*/\1/p')
resp_install=$("$wb" run 64 "$bin/respond_probe.exe" install | sed -n 's/.*wait for an answer \([0-9.]*\) ms.*/\1/p')
resp_search=$("$wb" run 64 "$bin/respond_probe.exe" search | sed -n 's/.*wait for an answer \([0-9.]*\) ms.*/\1/p')

printf '%-58s %14s %14s %8s %s\n' figure "peer/floor" ours ratio goal
printf '%-58s %12s B %12s B %8s %s\n' "setup program a user downloads (stripped, as built)" \
    "$peer_file" "$our_file" "$(ratio "$our_file" "$peer_file")" "<= 1"
printf '%-58s %12s B %12s B %8s %s\n' "  its resources (payload, picture, icons, dialogs)" \
    "$peer_data" "$our_rsrc" "" "(peer: appended archive)"
printf '%-58s %12s B %12s B %8s %s\n' "code and data outside the resources (peer: its stub)" \
    "$peer_stub" "$our_outside" "$(ratio "$our_outside" "$peer_stub")" "<= 1"
printf '%-58s %12s B %12s B %8s %s\n' "  the stub's own code and data (without its resources)" \
    "$peer_outside" "$our_outside" "$(ratio "$our_outside" "$peer_outside")" ""
printf '%-58s %12s B\n' "  debug information kept beside it (not shipped)" "$debug"
printf '%-58s %12s ms %11s ms %8s %s\n' "install run, dialog 210 opening to closing (median)" \
    4096 "$install" "$(ratio "$install" 4096)" "<= 1.05"
printf '%-58s %12s ms %11s ms %8s %s\n' "page 204 after StartInstall, beyond 1128 + 1500 ms" \
    "$minimal" "$beyond" "$((beyond - minimal)) ms" "<= 150 ms beyond the minimal program"
printf '%-58s %12s ms %11s ms %8s %s\n' "longest unanswered wait, install run" "-" "$resp_install" "" "<= 100 ms"
printf '%-58s %12s ms %11s ms %8s %s\n' "longest unanswered wait, search over 256 ports" "-" "$resp_search" "" "<= 100 ms"
