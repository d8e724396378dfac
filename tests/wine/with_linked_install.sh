#!/usr/bin/env bash
# Runs a test program with two symbolic links made (Wine's own calls make no
# links): the installation folder C:\velmora, linked to M:\linked_target, and
# C:\vlmtree\inside\link, linked to M:\linked_inner.
#   with_linked_install.sh WINEBENCH KIND PROGRAM [ARGS...]
set -u
bench=${1:?winebench.sh}; kind=${2:?kind}; shift 2
eval "$("$bench" env "$kind")"
drive_c=$WINEPREFIX/drive_c
drive_m=$VLM_DRIVE_M
link=$drive_c/velmora
if [ -e "$link" ] && [ ! -L "$link" ]; then rm -rf "$link"; fi
rm -rf "$drive_m/linked_target" "$drive_m/linked_inner" "$drive_c/vlmtree"
mkdir -p "$drive_m/linked_target" "$drive_m/linked_inner" "$drive_c/vlmtree/inside"
echo "keep me" >"$drive_m/linked_inner/precious.txt"
ln -sfn "$drive_m/linked_target" "$link"
ln -sfn "$drive_m/linked_inner" "$drive_c/vlmtree/inside/link"
"$bench" run "$kind" "$@"
rc=$?
# The links only: rm without -r does not follow them.
rm -f "$link" "$drive_c/vlmtree/inside/link"
rm -rf "$drive_m/linked_target" "$drive_m/linked_inner" "$drive_c/vlmtree"
exit $rc
