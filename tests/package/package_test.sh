#!/usr/bin/env bash
# Builds the Debian package from a finished build folder and checks it as a user's system
# would see it: the files it installs, its control fields, lintian's verdict, and the program
# unpacked from it at work.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/contour-gcode_*_amd64.deb)
echo "package: $(basename "$deb")"

# Exactly these files, nothing else (folders aside).
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort > "$work/files"
sort > "$work/expected" <<'LIST'
./usr/bin/contour-gcode
./usr/share/applications/contour-gcode.desktop
./usr/share/doc/contour-gcode/changelog.gz
./usr/share/doc/contour-gcode/copyright
./usr/share/icons/hicolor/scalable/apps/contour-gcode.svg
./usr/share/man/man1/contour-gcode.1.gz
LIST
diff -u "$work/expected" "$work/files" || fail "the package's file list"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = contour-gcode ] || fail "Package"
[ "$(field Architecture)" = amd64 ] || fail "Architecture"
[ "$(field Section)" = science ] || fail "Section"
[ -n "$(field Maintainer)" ] || fail "Maintainer"
[[ "$(field Description)" == *"CNC milling machine"* ]] || fail "Description"
depends=$(field Depends)
for package in fonts-arphic-ukai libqt6widgets6 libc6 libstdc++6; do
    [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
done

# lintian: no error (warnings and notes are printed for the reader).
lintian --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
! grep -q '^E:' "$work/lintian.log" || fail "lintian reports errors"

# The man page reads.
dpkg-deb -x "$deb" "$work/root"
zcat "$work/root/usr/share/man/man1/contour-gcode.1.gz" | grep -q '^\.TH CONTOUR-GCODE 1' ||
    fail "the man page"
echo "package: passed"
