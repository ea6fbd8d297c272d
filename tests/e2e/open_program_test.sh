#!/usr/bin/env bash
# Opening a program and pointing between its picture and its lines, as an operator does it, in
# the real program under Xvfb and openbox with real key presses and clicks: `contour-gcode FILE`
# opens the window with the file in the G-code box and the preview (F5) names the file; a click
# on the one deep cut in the picture selects its line, and what is typed replaces that line;
# Home → → ← in the preview put the caret on the third move's line, where typing inserts; the
# box, saved under a typed name, holds exactly those two edits. Ctrl+O then opens a second file
# through the dialog by its typed path, and the preview names that one.
# Screenshots of the preview after the click and of the open dialog are kept; their names end
# with the screen's size.
# Usage: open_program_test.sh PROGRAM ARTIFACT_DIR [WIDTHxHEIGHT]
set -euo pipefail
program=$1
artifacts=$2
screen=${3:-1280x800}
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'kill "$app" "$wm" "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
app= wm= xvfb=
source "$(dirname "$0")/x_session.sh"

# A pass at 0.5 mm along two sides, then a deeper cut along the third: in the picture the only
# line in the deepest colour is line 7's.
printf '%s\n' 'G21 G90 G17 G54' 'G0 X0 Y0 Z5' 'G1 Z-0.5 F300' 'G1 X100' 'G1 Y60' 'G1 Z-1' \
    'G1 X0' 'G0 Z5' > "$work/first part.nc"
printf 'M30' >> "$work/first part.nc"
printf '%s\n' 'G0 X0 Y0 Z5' 'G1 Z-1 F300' 'G1 X40 Y40' 'M30' > "$work/second.ngc"

unset QT_QPA_PLATFORM
"$program" "$work/first part.nc" > "$work/app.log" 2>&1 &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --class contour-gcode | head -n1) ||
    fail "the window did not appear"
focus "$window"

xdotool key F5
dialog '刀路预览 - first part.nc'
preview=$(xdotool search --onlyvisible --name '^刀路预览 - first part.nc$' | head -n1)
settled "$preview"
shoot "$preview" "$work/preview.png"

# The deepest colour, (204, 31, 31): the longest row of it is the deep cut; its middle pixel,
# on the screen.
read -r x y < <(convert "$work/preview.png" txt:- | awk -F'[,: ]+' '/#CC1F1F/ {
        count[$2]++; sum[$2] += $1 }
    END { for (row in count) if (count[row] > best) { best = count[row]; at = row }
          if (best > 0) printf "%d %d\n", sum[at] / best, at }') ||
    fail "no cut in the deepest colour in the preview"
read -r left top _ _ < <(frame "$preview")
xdotool mousemove $((left + x)) $((top + y)) click 1
sleep 0.5
settled "$preview"
shoot "$preview" "$artifacts/open_program_clicked_$screen.png"
xdotool type --delay 20 'G1 X10'

# In the preview, Home goes to the first move (line 2), → → to the third (line 4), ← back to
# the second (line 3); the caret follows into the box.
focus "$preview"
xdotool key Home Right Right Left
sleep 0.5
focus "$window"
xdotool type --delay 20 'N3 '

# Tab from the box goes to 按钮1, then 按钮2, which Space presses: save under a typed name.
xdotool key Tab Tab space
dialog '请输入文件名'
xdotool type --delay 20 'opened'
xdotool key Return
closed '请输入文件名'
saved="$HOME/Desktop/opened.txt"
for _ in $(seq 50); do [ -f "$saved" ] && break; sleep 0.1; done
[ -f "$saved" ] || fail "nothing saved"
printf '%s\n' 'G21 G90 G17 G54' 'G0 X0 Y0 Z5' 'N3 G1 Z-0.5 F300' 'G1 X100' 'G1 Y60' \
    'G1 Z-1' 'G1 X10' 'G0 Z5' > "$work/expected.txt"
printf 'M30' >> "$work/expected.txt"
tr -d '\r' < "$saved" | cmp - "$work/expected.txt" ||
    fail "the box did not hold the two edits: $(cat "$saved")"

# Ctrl+O: the dialog takes a typed path; the box then holds the second file, and the preview
# says so.
xdotool key ctrl+o
dialog '打开G代码文件'
import -window root "$artifacts/open_program_dialog_$screen.png"
xdotool type --delay 20 "$work/second.ngc"
xdotool key Return
closed '打开G代码文件'
timeout 10 xdotool search --sync --onlyvisible --name '^刀路预览 - second.ngc$' > /dev/null ||
    fail "the preview does not name the file opened by Ctrl+O"

xdotool key Escape
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Esc did not end the program"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || { cat "$work/app.log" >&2; fail "exit code $status"; }
echo "open program: passed; screenshots in $artifacts/open_program_*.png"
