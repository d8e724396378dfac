#!/bin/sh
# Runs CMD with FILE in place of /etc/NAME; to be run in a mount namespace of
# its own (unshare --mount), so that the machine's /etc stays as it is. Where
# /etc has no such file to mount over (a minimal system has no /etc/hosts),
# /etc becomes an overlay that adds it, its layers in a new folder beside FILE
# (it hides what was mounted on files of /etc before: give that one second).
#   with_etc_file.sh FILE NAME CMD [ARGS...]
file=$1; name=$2; shift 2
if [ -e "/etc/$name" ]; then
    mount --bind "$file" "/etc/$name" || exit 1
else
    layers=$(mktemp -d "$(dirname "$file")/etc-$name.XXXXXX") || exit 1
    mkdir "$layers/upper" "$layers/work" && cp "$file" "$layers/upper/$name" &&
        mount -t overlay overlay -o "lowerdir=/etc,upperdir=$layers/upper,workdir=$layers/work" /etc ||
        exit 1
fi
exec "$@"
