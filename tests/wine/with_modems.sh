#!/usr/bin/env bash
# Runs a test program of the prefix with the modem emulator beside it.
#   with_modems.sh WINEBENCH KIND PROGRAM [ARGS...]
# The emulator listens on a local TCP port that the program finds in
# VLM_MODEM_CONTROL; the program maps and unmaps its modems itself, and the
# emulator removes every COM link it made when it ends.
set -u
bench=${1:?winebench.sh}; kind=${2:?kind}; shift 2
here=$(cd "$(dirname "$0")" && pwd)
eval "$("$bench" env "$kind")"
dir=$(mktemp -d)
python3 "$here/../fixtures/modem_emulator.py" serve --dosdevices "$WINEPREFIX/dosdevices" \
    --port-file "$dir/port" </dev/null &
emu=$!
for _ in $(seq 200); do [ -s "$dir/port" ] && break; sleep 0.05; done
if [ ! -s "$dir/port" ]; then echo "the modem emulator did not start"; kill $emu; exit 1; fi
export VLM_MODEM_CONTROL=$(cat "$dir/port")
"$bench" run "$kind" "$@"
rc=$?
kill $emu 2>/dev/null
wait $emu 2>/dev/null
rm -rf "$dir"
exit $rc
