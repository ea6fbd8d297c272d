#!/usr/bin/env bash
# A CAM-sized program in the Windows window program under wine, as a person uses it: a generated
# 30 MB surfacing program (a million short moves, LF line ends) named on contour-gcode.exe's
# command line arrives whole in the G-code box with CR LF; Ctrl+End puts the caret at its end,
# where typed keys land; Ctrl+Home, Down and End reach the end of line 4, Page Down moves the
# caret a page further, and Backspace takes a typed character back. A screenshot of the window
# holding the program is kept under a name that carries the screen's size.
# Usage: window_large_program_test.sh WINE CONTOUR_GCODE_EXE WINDOW_PROBE_EXE ARTIFACT_DIR WIDTHxHEIGHT
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
WINE=$1
program=$2
probe_exe=$3
artifacts=$4
WINE_SCREEN=$5
mkdir -p "$artifacts"
source "$(cd "$(dirname "$0")" && pwd)/wine_session.sh"
probe() { "$WINE" "$probe_exe" "$@"; }
cd "$work"

# Short feeds over a surface, about 30 bytes a line, as CAM output has them.
awk 'BEGIN {
    print "(曲面精加工)"; print "G21 G90 G17 G54"; print "G0 Z5"; print "G0 X0 Y0"; print "G1 Z-1 F1200"
    for (i = 0; i < 1000000; i++) {
        x = (i % 1000) * 0.1; y = int(i / 1000) * 0.1
        if (int(i / 1000) % 2 == 1) x = 100 - x
        printf "G1 X%.3f Y%.3f Z%.3f\n", x, y, -1 - 0.5 * sin(x * 0.1) * cos(y * 0.1)
    }
    print "M30"
}' > surface.nc
sed 's/$/\r/' surface.nc > surface.expected
# Where a place is in the box, in UTF-16 units: the characters of the expected text before it.
units() { iconv -f UTF-8 -t UTF-16LE | wc -c | awk '{print $1 / 2}'; }
length=$(units < surface.expected)
line4_end=$(head -n 4 surface.expected | units)
line4_end=$((line4_end - 2))  # before its CR LF

await_box() {
    for _ in $(seq 600); do
        probe program > box.txt && cmp -s box.txt "$1" && return 0
        sleep 0.5
    done
    fail "the G-code box does not hold $1 ($(wc -c < box.txt) bytes)"
}
await_caret() {
    for _ in $(seq 300); do [ "$(probe caret)" = "$1" ] && return 0; sleep 0.1; done
    fail "the caret is at $(probe caret), not at $1"
}

"$WINE" "$program" surface.nc > window.log 2>&1 &
app=$!
window=$(await_class contour-gcode-window)
await_box surface.expected
read -r box_x box_y < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x = $4}
    /Absolute upper-left Y:/ {y = $4} END {print x + 460, y + 340}')
xdotool mousemove "$box_x" "$box_y" click 1
xdotool key ctrl+End
await_caret "$length"
xdotool type 'G0 Z9'
await_caret $((length + 5))
shoot "$artifacts/windows_large_${WINE_SCREEN}_end.png"
xdotool key BackSpace
await_caret $((length + 4))
probe program > typed.txt
{ cat surface.expected; printf 'G0 Z'; } | cmp -s - typed.txt || fail "the typed keys did not land at the end"

xdotool key ctrl+Home Down Down Down End
await_caret "$line4_end"
xdotool key Next
for _ in $(seq 100); do (( $(probe caret) > line4_end + 100 )) && break; sleep 0.1; done
(( $(probe caret) > line4_end + 100 )) || fail "Page Down left the caret at $(probe caret)"
shoot "$artifacts/windows_large_${WINE_SCREEN}_start.png"

# Esc in the form ends the program with exit code 0.
xdotool key Escape
status=0
timeout 60 tail --pid="$app" -f /dev/null || fail "Esc did not end the program"
wait "$app" || status=$?
[ "$status" -eq 0 ] || { cat window.log >&2; fail "exit code $status"; }
echo "windows large program: passed; screenshots in $artifacts/windows_large_${WINE_SCREEN}_*.png"
