#!/usr/bin/env bash
# Runs a test program with the installation folder C:\velmora on the bench's
# 1 MiB drive N: (a symbolic link, which Wine's own calls cannot make), for
# the cases of a full disk where the installation writes. Without drive N:
# no link is made and those cases skip.
#   with_small_install.sh WINEBENCH KIND PROGRAM [ARGS...]
set -u
bench=${1:?winebench.sh}; kind=${2:?kind}; shift 2
eval "$("$bench" env "$kind")"
link=$WINEPREFIX/drive_c/velmora
small=$(dirname "$VLM_DRIVE_M")/drive_n
if [ -e "$link" ] && [ ! -L "$link" ]; then rm -rf "$link"; fi
rm -f "$link"
if mountpoint -q "$small"; then
    rm -rf "${small:?}"/*
    mkdir -p "$small/velmora"
    ln -sfn "$small/velmora" "$link"
fi
"$bench" run "$kind" "$@"
rc=$?
# The link only: rm without -r does not follow it.
rm -f "$link"
mountpoint -q "$small" && rm -rf "${small:?}"/*
exit $rc
