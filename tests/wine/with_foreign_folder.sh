#!/usr/bin/env bash
# Runs a test program with C:\vlmforeign, a folder of another owner (user
# 4321), made here: inside a 32-bit run's namespace no other user exists to
# give it to, and Wine's own calls keep no owner.
#   with_foreign_folder.sh WINEBENCH KIND PROGRAM [ARGS...]
set -u
bench=${1:?winebench.sh}; kind=${2:?kind}; shift 2
eval "$("$bench" env "$kind")"
foreign=$WINEPREFIX/drive_c/vlmforeign
rm -rf "$foreign"
mkdir -p "$foreign"
chown 4321:4321 "$foreign"
"$bench" run "$kind" "$@"
rc=$?
rm -rf "$foreign"
exit $rc
