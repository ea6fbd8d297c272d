#!/usr/bin/env bash
# The real program in a real X server under a real window manager (openbox), driven by real
# key presses: the window's title bar shows no text and its frame is centred on the screen; an
# empty form reports the missing input; the reference parameters are typed and the program
# generated (Enter), saved (Enter again, since 按钮2 is then the default) under a typed name in
# a centred dialog, and the file on the desktop is compared with the expected bytes; F5 opens
# the toolpath preview on the screen, clear of the form's parameter boxes and buttons, and Esc
# in it closes it; F5 opens it again and Esc in the form closes both and ends the program with
# exit code 0.
# Screenshots of the message box, the name dialog, the filled window and the preview, frames
# and title bars included, are kept. The program is the contour-gcode command, which opens the
# window when given no arguments; the file the window saved must equal what the command writes
# for the same texts. The screen is WIDTHxHEIGHT (1280x800 unless given); the screenshots'
# names end with it.
# Usage: end_to_end_test.sh PROGRAM ARTIFACT_DIR [WIDTHxHEIGHT]
set -euo pipefail
program=$1
artifacts=$2
screen=${3:-1280x800}
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'kill "$app" "$wm" "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
app= wm= xvfb=
source "$(dirname "$0")/x_session.sh"

unset QT_QPA_PLATFORM
"$program" > "$work/app.log" 2>&1 &
app=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --class contour-gcode | head -n1) ||
    fail "the window did not appear"
focus "$window"

# Whether property $2 of window $1 is set and holds no visible character: nothing, or spaces
# (xprop prints a text quoted).
blank() { [[ $(xprop -id "$1" "$2") =~ ^$2\([A-Z0-9_]+\)\ =\ (\"\ *\")?$ ]]; }

# The title bar has no text to show: both X11 names are set and blank, and the name the window
# manager publishes as the one it draws is blank too (it draws a placeholder for a window with
# no name) or not published at all.
for name in WM_NAME _NET_WM_NAME; do
    blank "$window" "$name" || fail "$name is not blank: $(xprop -id "$window" "$name")"
done
for _ in $(seq 20); do
    visible=$(xprop -id "$window" _NET_WM_VISIBLE_NAME)
    [[ $visible == *"not found."* ]] || break
    sleep 0.1
done
[[ $visible == *"not found."* ]] || blank "$window" _NET_WM_VISIBLE_NAME ||
    fail "the window manager draws a title: $visible"
centred "$window" "the main window"

# Enter in the empty form presses 按钮1, whose input check reports the missing length.
xdotool key Return
dialog '信息：'
import -window root "$artifacts/end_to_end_message_$screen.png"
xdotool key Escape
closed '信息：'

# 100 Tab 60 Tab 1 Tab (step 0.5 stays) Tab, tool 6 in place of 2, Enter.
xdotool type --delay 20 '100'
xdotool key Tab
xdotool type --delay 20 '60'
xdotool key Tab
xdotool type --delay 20 '1'
xdotool key Tab Tab ctrl+a
xdotool type --delay 20 '6'
shoot "$window" "$work/filled.png"
xdotool key Return
settled "$window" "$work/filled.png"  # the program in its box
shoot "$window" "$artifacts/end_to_end_window_$screen.png"

# Enter again saves: the name dialog proposes G代码, all selected; typing replaces it.
xdotool key Return
dialog '请输入文件名'
centred "$(xdotool search --onlyvisible --name '^请输入文件名$' | head -n1)" "the name dialog"
import -window root "$artifacts/end_to_end_name_dialog_$screen.png"
xdotool type --delay 20 'part 1'
xdotool key Return
closed '请输入文件名'
printf '%s\r\n' O2017 'G00 G54 G90 X0 Y0' 'M03 S9000 F200' 'G00 Z5' 'G00 X0 Y0' '' \
    'G00 X0 Y0' 'G01 Z-0.5' 'G01 X0 Y66' 'G01 X106 Y66' 'G01 X106 Y0' 'G01 X0 Y0' '' \
    'G01 Z-1' 'G01 X0 Y66' 'G01 X106 Y66' 'G01 X106 Y0' 'G01 X0 Y0' '' \
    'G00 Z5' 'G00 X0 Y0' 'G00 Z15' M05 M30 > "$work/expected.txt"
printf '%%' >> "$work/expected.txt"
saved="$HOME/Desktop/part 1.txt"
for _ in $(seq 50); do [ -f "$saved" ] && break; sleep 0.1; done
cmp "$work/expected.txt" "$saved" || fail "the saved file differs from the program"
[ "$(stat -c %s "$saved")" -eq 237 ] || fail "the saved file is not 237 bytes"
env -u DISPLAY "$program" --length 100 --width 60 --depth 1 --step 0.5 --tool 6 --radius 0 \
    -o "$work/command line.txt" || fail "the command line failed"
cmp "$saved" "$work/command line.txt" || fail "the window and the command line differ"

# The toolpath preview: F5 in the form opens it as a window of its own, drawing the program
# just generated, on the screen and clear of the parameter boxes and buttons (x 24 to 288 and y
# 16 to 448 of the form's client area); Esc in it closes it and leaves the form running.
xdotool key F5
dialog '刀路预览'
preview=$(xdotool search --onlyvisible --name '^刀路预览$' | head -n1)
read -r client_x client_y < <(xwininfo -id "$window" |
    awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} END {print x, y}')
# Whether the frame at $left $top $width $height keeps clear of the parameter boxes and buttons.
clear_of_boxes() {
    (( left >= client_x + 288 || left + width <= client_x + 24 ||
       top >= client_y + 448 || top + height <= client_y + 16 ))
}
# The preview is placed once the window manager has framed it: wait for that, up to ten seconds.
for _ in $(seq 100); do
    left= top= width= height=
    read -r left top width height < <(frame "$preview") &&
        (( left >= 0 && top >= 0 && left + width <= screen_width &&
           top + height <= screen_height )) && clear_of_boxes && break
    sleep 0.1
done
[ -n "$width" ] || fail "no frame around the preview"
(( left >= 0 && top >= 0 && left + width <= screen_width && top + height <= screen_height )) ||
    fail "the preview's frame ${width}x$height at $left,$top leaves the screen"
clear_of_boxes ||
    fail "the preview's frame ${width}x$height at $left,$top covers the parameter boxes"
settled "$preview"
import -window root "$artifacts/end_to_end_preview_beside_form_$screen.png"
shoot "$preview" "$artifacts/end_to_end_preview_$screen.png"
xdotool key Escape
closed '刀路预览'
xdotool search --onlyvisible --name '^刀路预览$' > /dev/null 2>&1 && fail "Esc left the preview open"
kill -0 "$app" 2>/dev/null || fail "Esc in the preview ended the program"

# Closing the form with the preview open closes both, and the program still ends normally.
xdotool key F5
dialog '刀路预览'
focus "$window"
xdotool key Escape
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Esc did not end the program"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || { cat "$work/app.log" >&2; fail "exit code $status"; }
echo "end-to-end: passed; screenshots in $artifacts/end_to_end_*.png"
