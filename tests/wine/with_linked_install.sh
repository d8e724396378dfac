#!/usr/bin/env bash
# Runs a test program with the installation folder C:\velmora made a symbolic
# link to M:\linked_target (Wine's own calls make no links).
#   with_linked_install.sh WINEBENCH KIND PROGRAM [ARGS...]
set -u
bench=${1:?winebench.sh}; kind=${2:?kind}; shift 2
eval "$("$bench" env "$kind")"
link=$WINEPREFIX/drive_c/velmora
target=$(dirname "$WINEPREFIX")/drive_m$kind/linked_target
if [ -e "$link" ] && [ ! -L "$link" ]; then rm -rf "$link"; fi
rm -rf "$target"
mkdir -p "$target"
ln -sfn "$target" "$link"
"$bench" run "$kind" "$@"
rc=$?
# The link only: rm without -r does not follow it.
rm -f "$link"
rm -rf "$target"
exit $rc
