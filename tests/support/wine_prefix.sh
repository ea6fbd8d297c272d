#!/usr/bin/env bash
# Sets up the Windows tests' wine prefix (WINEPREFIX) and keeps one wine server up for all of
# them, or stops it:
#
#   wine_prefix.sh start WINE   makes the prefix and leaves a persistent server running
#   wine_prefix.sh stop         ends the server and every wine process of the prefix
#
# Left to itself the server quits a few seconds after its last client, and a test that starts
# in that moment is dropped ("recvmsg: Connection reset by peer") before any of its code runs.
# wine's own background processes inherit the output of whatever started them; it goes to a log
# so that they hold no pipe of the test runner's open.
set -euo pipefail
case "$1" in
start)
    mkdir -p "$WINEPREFIX"
    wineserver -k 2> /dev/null || true
    wineserver -p < /dev/null > /dev/null 2>&1
    "$2" wineboot --init < /dev/null > "$WINEPREFIX/wineboot.log" 2>&1
    ;;
stop)
    wineserver -k 2> /dev/null || true
    ;;
esac
