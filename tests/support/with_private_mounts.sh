#!/usr/bin/env bash
# Runs a test program in a mount namespace of its own, where it may mount a small tmpfs that no
# one else sees: as root with unshare -m, otherwise as root of a new user namespace (unshare -rm).
# Exits 77 (skipped) where neither works.
set -euo pipefail
command -v unshare > /dev/null || exit 77
if [ "$(id -u)" -eq 0 ] && unshare -m true 2> /dev/null; then
    exec unshare -m env CONTOUR_PRIVATE_MOUNTS=1 "$@"
elif unshare -rm true 2> /dev/null; then
    exec unshare -rm env CONTOUR_PRIVATE_MOUNTS=1 "$@"
fi
exit 77
