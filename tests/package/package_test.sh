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
./usr/libexec/contour-gcode/contour-gcode-window
./usr/share/applications/contour-gcode.desktop
./usr/share/doc/contour-gcode/changelog.gz
./usr/share/doc/contour-gcode/copyright
./usr/share/icons/hicolor/scalable/apps/contour-gcode.svg
./usr/share/man/man1/contour-gcode.1.gz
./usr/share/mime/packages/contour-gcode.xml
LIST
diff -u "$work/expected" "$work/files" || fail "the package's file list"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = contour-gcode ] || fail "Package"
[ "$(field Architecture)" = amd64 ] || fail "Architecture"
[ "$(field Section)" = science ] || fail "Section"
[ -n "$(field Maintainer)" ] || fail "Maintainer"
[[ "$(field Description)" == *"CNC milling machine"* ]] || fail "Description"
depends=$(field Depends)
for package in fonts-arphic-ukai qt6-translations-l10n libqt6widgets6 libc6 libstdc++6; do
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

# The command unpacked from the package runs and writes a reference program byte for byte.
[ "$("$work/root/usr/bin/contour-gcode" --version)" = "contour-gcode 1.0" ] || fail "--version"
printf '%s\r\n' O2017 'G00 G54 G90 X0 Y0' 'M03 S9000 F200' 'G00 Z5' 'G00 X0 Y0' '' \
    'G00 X0 Y0' 'G01 Z-0.5' 'G01 X0 Y66' 'G01 X106 Y66' 'G01 X106 Y0' 'G01 X0 Y0' '' \
    'G01 Z-1' 'G01 X0 Y66' 'G01 X106 Y66' 'G01 X106 Y0' 'G01 X0 Y0' '' \
    'G00 Z5' 'G00 X0 Y0' 'G00 Z15' M05 M30 > "$work/expected.txt"
printf '%%' >> "$work/expected.txt"
env -u DISPLAY "$work/root/usr/bin/contour-gcode" --length 100 --width 60 --depth 1 --tool 6 \
    > "$work/program.txt" || fail "the unpacked command failed"
cmp "$work/expected.txt" "$work/program.txt" || fail "the unpacked command's program differs"
# With no arguments it finds the window program in the package's libexec folder: without a
# display that program starts and ends with an error of Qt's, not the command's own.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$work/root/usr/bin/contour-gcode" \
    > "$work/window.log" 2>&1 || status=$?
! grep -q '打不开窗口' "$work/window.log" || fail "the window program was not found"
# Installed and removed by dpkg, in a mount namespace whose /usr, /etc and /var are overlays on
# a tmpfs, so that this machine's own system never changes: the desktop then knows the program
# files' type, offers the program for them without making it their default, and forgets both
# on removal.
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
    echo "package: install and removal skipped (needs root and a mount namespace)"
else
    mkdir "$work/layers"
    unshare -m bash -s "$deb" "$work/layers" > "$work/install.log" 2>&1 <<'INSTALL' ||
set -euo pipefail
deb=$1 layers=$2
fail() { echo "FAIL: $*"; exit 1; }
mount -t tmpfs none "$layers"
for folder in usr etc var; do
    mkdir -p "$layers/$folder/upper" "$layers/$folder/work"
    mount -t overlay overlay -o "lowerdir=/$folder,upperdir=$layers/$folder/upper,workdir=$layers/$folder/work" "/$folder"
done
# The test is about this package's files: dependencies the build machine lacks do not count.
dpkg --force-depends -i "$deb"
grep -q '^60:text/x-gcode:\*\.nc$' /usr/share/mime/globs2 || fail "the mime database lacks *.nc"
for ending in ngc tap cnc gcode; do
    grep -q "^60:text/x-gcode:\\*\\.$ending\$" /usr/share/mime/globs2 || fail "no *.$ending"
done
grep -q '^text/x-gcode text/plain$' /usr/share/mime/subclasses || fail "not a kind of text"
grep -q '^MimeType=text/x-gcode;text/plain;$' /usr/share/applications/contour-gcode.desktop ||
    fail "the desktop entry's MimeType"
grep -q '^Exec=contour-gcode %f$' /usr/share/applications/contour-gcode.desktop ||
    fail "the desktop entry does not hand on the file"
grep -q '^text/x-gcode=.*contour-gcode.desktop' /usr/share/applications/mimeinfo.cache ||
    fail "not offered for the type"
! grep -rqs 'contour-gcode' /usr/share/applications/mimeapps.list /etc/xdg/mimeapps.list ||
    fail "made itself a default"
dpkg -r contour-gcode
[ ! -e /usr/share/mime/packages/contour-gcode.xml ] || fail "the type file stays"
! grep -q ":text/x-gcode:" /usr/share/mime/globs2 || fail "the type outlives the package"
! grep -qs 'contour-gcode' /usr/share/applications/mimeinfo.cache || fail "still offered"
[ ! -e /usr/share/applications/contour-gcode.desktop ] || fail "the desktop entry stays"
echo "installed and removed"
INSTALL
        { cat "$work/install.log" >&2; fail "install and removal"; }
    tail -1 "$work/install.log"
fi
echo "package: passed"
