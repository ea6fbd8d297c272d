#!/usr/bin/env bash
# Runs a Windows test program under wine in a prefix of its own on a private X server, for a test
# whose windows need a display; its exit code is the test's.
# Usage: on_display.sh WINE PROGRAM [ARGUMENTS...]
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
WINE=$1
shift
source "$(cd "$(dirname "$0")" && pwd)/wine_session.sh"
"$WINE" "$@"
