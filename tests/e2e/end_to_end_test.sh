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

fail() { echo "FAIL: $*" >&2; exit 1; }

# A display number of Xvfb's own choosing, so that parallel runs never collide; no reset when
# the last client leaves, which would turn away the window manager connecting meanwhile.
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 400); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME/Desktop" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# The window manager draws the frames and publishes their extents; it is ready once it has
# announced itself on the root window.
openbox > "$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 400); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
    sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
    fail "openbox did not start: $(cat "$work/openbox.log")"

unset QT_QPA_PLATFORM
"$program" > "$work/app.log" 2>&1 &
app=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --class contour-gcode | head -n1) ||
    fail "the window did not appear"
# Activates window $1 and waits until it has the keyboard focus, so that the keys typed next
# reach it.
focus() {
    xdotool windowactivate --sync "$1"
    for _ in $(seq 100); do
        [ "$(xdotool getwindowfocus -f 2> /dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "window $1 never got the keyboard focus"
}
focus "$window"

read -r screen_width screen_height < <(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2}
                                                           END {print w, h}')

# Prints the outer frame of window $1 as the window manager draws it: left top width height;
# nothing while the window manager has not published the frame's extents.
frame() {
    local extents left right top bottom
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
    [ -n "$extents" ] || return 0
    read -r left right top bottom <<< "$extents"
    xwininfo -id "$1" | awk -v l="$left" -v r="$right" -v t="$top" -v b="$bottom" '
        /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2}
        END {print x - l, y - t, w + l + r, h + t + b}'
}

# Checks, for up to two seconds, that the frame of window $1 (named $2) is centred on the
# screen within a pixel: left = (screen width - frame width) / 2, the same for the top.
centred() {
    local left= top= width= height=
    for _ in $(seq 20); do
        if read -r left top width height < <(frame "$1") &&
            (( (left - (screen_width - width) / 2) ** 2 <= 1 &&
               (top - (screen_height - height) / 2) ** 2 <= 1 )); then
            return 0
        fi
        sleep 0.1
    done
    [ -n "$width" ] || fail "$2: the window manager gave no frame extents"
    fail "$2: frame ${width}x$height at $left,$top is not centred on" \
        "${screen_width}x$screen_height"
}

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

# A screenshot of window $1 as the window manager frames it, title bar included, into file $2.
shoot() {
    local left top width height
    read -r left top width height < <(frame "$1") || fail "no frame around window $1"
    import -window root -crop "${width}x$height+$left+$top" +repage "$2"
    [ -s "$2" ] || fail "no screenshot $2"
}

# How many pixels of pictures $1 and $2 differ.
differ() { compare -metric AE "$1" "$2" null: 2>&1 | awk '{printf "%d", $1}'; }

# Waits, for up to ten seconds, until window $1 has stopped changing and, given a picture $2,
# shows more than a caret's blink of change from it: the state a screenshot is meant to keep.
settled() {
    local previous=$work/settling-previous.png now=$work/settling-now.png
    shoot "$1" "$previous"
    for _ in $(seq 100); do
        sleep 0.1
        shoot "$1" "$now"
        if (( $(differ "$now" "$previous") < 100 )) &&
            { [ $# -lt 2 ] || (( $(differ "$now" "$2") > 1000 )); }; then
            return 0
        fi
        mv "$now" "$previous"
    done
    fail "window $1 did not settle on a new picture"
}

# Waits for a window titled exactly $1 and gives it the focus.
dialog() {
    local id
    id=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1) ||
        fail "no window titled $1"
    focus "$id"
}
# Waits until no window titled $1 is shown, then gives the main window the focus back.
closed() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$1\$" > /dev/null 2>&1 || break
        sleep 0.1
    done
    focus "$window"
}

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
