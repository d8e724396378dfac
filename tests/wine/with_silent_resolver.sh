#!/usr/bin/env bash
# Runs a test program of the prefix where every name lookup goes to a
# resolver that never answers (tests/fixtures/silent_resolver.py on
# 127.0.0.4 for kind 64, 127.0.0.5 for the others), through a private
# /etc/resolv.conf of a mount namespace of the run's own; the support host
# is not mapped there either. The names asked for go to M:\resolver_queries.txt.
#   with_silent_resolver.sh WINEBENCH KIND PROGRAM [ARGS...]
# Needs root (port 53, the mounts); without it the program's cases skip.
set -u
bench=${1:?winebench.sh}; kind=${2:?kind}; shift 2
here=$(cd "$(dirname "$0")" && pwd)
eval "$("$bench" env "$kind")"
drive_m=$VLM_DRIVE_M
case "$kind" in 64) address=127.0.0.4 ;; *) address=127.0.0.5 ;; esac
dir=$(mktemp -d)
rm -f "$drive_m/resolver_queries.txt"
printf 'nameserver %s\noptions timeout:30 attempts:5\n' "$address" >"$dir/resolv.conf"
# Only the machine's own names: none leads the lookups elsewhere.
printf '127.0.0.1 localhost\n' >"$dir/hosts"
# The resolver's first line, read whole from a pipe, says whether it listens.
mkfifo "$dir/ready"
exec 3<>"$dir/ready"
python3 "$here/../fixtures/silent_resolver.py" "$address" "$drive_m/resolver_queries.txt" \
    "$dir/ready" </dev/null &
resolver=$!
why=
read -r -t 20 why <&3
exec 3<&-
if [ "$why" != ok ] || [ "$(id -u)" != 0 ] || ! unshare --mount true 2>/dev/null; then
    kill $resolver 2>/dev/null
    echo "SKIP: no silent resolver here (${why:-it did not start}; needs root and unshare)"
    rm -rf "$dir"
    exit 77
fi
export VLM_HOSTS_MAPPED=1 VLM_SILENT_RESOLVER=$address
# The hosts file first: where /etc has none it becomes an overlay, which
# would hide a file mounted in /etc before.
unshare --mount "$here/with_etc_file.sh" "$dir/hosts" hosts \
    "$here/with_etc_file.sh" "$dir/resolv.conf" resolv.conf "$bench" run "$kind" "$@"
rc=$?
kill $resolver 2>/dev/null
wait $resolver 2>/dev/null
rm -rf "$dir"
exit $rc
