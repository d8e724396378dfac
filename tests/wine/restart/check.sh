#!/usr/bin/env bash
# The shipped vlminst.exe restarts Windows: run in a throw-away copy of the
# kind's prefix (winebench.sh scratch), restart_driver.exe starts it so that
# it asks Windows to restart, and this script checks from outside the prefix
# that Windows restarted.
#   check.sh WINEBENCH KIND CASE DRIVER     CASE: always | yes
# Wine restarts Windows for ExitWindowsEx(EWX_REBOOT) with `wineboot --kill`
# (--force added by EWX_FORCE is --kill): every process of the prefix is
# killed (the installer and the driver with it) and the start-up of Windows
# follows, which runs the RunOnce entries and the Startup folder. So:
#   - the driver got as far as "waiting for the restart" and was ended;
#   - the driver's RunOnce mark ran: C:\restart\runonce.txt says "restarted";
#   - the fax application started from the Startup folder the installation
#     made ("AutoStart"), and never from the installer ("InstallingTheProgram");
#   - no installer process is left, and the session log holds the answer
#     file's decision and no refusal.
set -u
bench=${1:?winebench.sh}; kind=${2:?kind}; case=${3:?always or yes}; driver=${4:?restart_driver.exe}
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${VLM_SCRATCH:-}" ]; then
    exec "$bench" scratch "$kind" "$here/check.sh" "$@"
fi
drive_c=$WINEPREFIX/drive_c
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "FAIL: $*"; echo "--- driver:"; cat "$out"; exit 1; }

# A whole line (CR LF) in a file of the prefix, written by a program of the
# restart; the wait ends with the time-out or the line.
whole_line() {
    local file=$1 n
    for n in $(seq 1500); do
        [ -f "$file" ] && [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] && return 0
        sleep 0.1
    done
    return 1
}

# Whether a process of vlminst.exe runs in the prefix (its Linux process
# names the program, natively or under qemu-i386).
installers() {
    local pid
    for pid in $(pgrep -f -i 'vlminst\.exe'); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$1" && return 0
    done
    return 1
}

"$bench" run "$kind" "$driver" "$case" >"$out" 2>&1
rc=$?
cat "$out"
[ "$(tail -n 1 "$out" | tr -d '\r')" = "waiting for the restart" ] ||
    fail "the driver ended (status $rc) before the installer asked for the restart"

whole_line "$drive_c/restart/runonce.txt" || fail "the RunOnce mark did not run: no restart"
[ "$(tr -d '\r\n ' <"$drive_c/restart/runonce.txt")" = restarted ] ||
    fail "runonce.txt: $(cat "$drive_c/restart/runonce.txt")"
# No installer process is left that could still start the application.
for n in $(seq 1500); do
    installers "$WINEPREFIX" || break
    sleep 0.1
done
installers "$WINEPREFIX" && fail "an installer process still runs after the restart"
whole_line "$drive_c/velmora/started.log" || fail "the fax application did not start after the restart"
started=$(tr -d '\r' <"$drive_c/velmora/started.log")
[ "$started" = AutoStart ] ||
    fail "the fax application's starts: [$started], not one from the Startup folder only"

log=$drive_c/velmora/sessions/main_log.txt
if [ "$case" = always ]; then
    grep -qF "Answer file: Restart=Always: restarting Windows" "$log" ||
        fail "no restart decision in the session log"
fi
if grep -qF "did not accept the restart" "$log"; then fail "Windows refused the restart"; fi
echo "Windows restarted: RunOnce ran, the fax application started from the Startup folder only"
