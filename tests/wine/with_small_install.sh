#!/usr/bin/env bash
# Runs a test program with the installation folder C:\velmora on the bench's
# 1 MiB drive N:, for the cases of a full disk where the installation writes.
# The folder is a bind mount, not a link: Windows sees an ordinary folder,
# which the installer takes (it refuses an installation folder that is a
# link). Without drive N: nothing is mounted and those cases skip.
#   with_small_install.sh WINEBENCH KIND PROGRAM [ARGS...]
set -u
bench=${1:?winebench.sh}; kind=${2:?kind}; shift 2
eval "$("$bench" env "$kind")"
folder=$WINEPREFIX/drive_c/velmora
small=$(dirname "$VLM_DRIVE_M")/drive_n
unmount() { while mountpoint -q "$folder"; do umount "$folder" || break; done; }
unmount
if [ -L "$folder" ]; then rm -f "$folder"; elif [ -e "$folder" ]; then rm -rf "$folder"; fi
if mountpoint -q "$small"; then
    rm -rf "${small:?}"/*
    mkdir -p "$small/velmora" "$folder"
    mount --bind "$small/velmora" "$folder" || rmdir "$folder"
fi
"$bench" run "$kind" "$@"
rc=$?
unmount
[ -d "$folder" ] && rmdir "$folder" 2>/dev/null
mountpoint -q "$small" && rm -rf "${small:?}"/*
exit $rc
