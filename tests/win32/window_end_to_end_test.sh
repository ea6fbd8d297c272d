#!/usr/bin/env bash
# The Windows window program under wine, on a private X server, driven by real key presses as a
# person would: started by contour-gcode.exe without arguments, the window has no title and its
# frame is centred on the screen; an empty form reports the missing input; six values are typed, full-width digits and 毫米 among them, and Enter
# generates exactly the program contour-gcode.exe writes for them; Enter again asks for a name,
# Esc cancels quietly, and the next Enter saves it under the proposed name on the desktop; a
# save onto a read-only desktop reports "保存失败：" with the path and leaves the old file as it
# was (skipped, and said so, where root has no mount namespace of its own to make the desktop
# read-only); Esc ends the program with exit code 0. Then the form at 144 dots per inch: one
# and a half times as large, every control inside the window, and its preview.
# Screenshots of the form, the message box, the name dialog and the previews are kept.
# Usage: window_end_to_end_test.sh WINE CONTOUR_GCODE_EXE WINDOW_PROBE_EXE ARTIFACT_DIR
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }

# Root needs a mount namespace of its own to make a folder read-only for itself.
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${CONTOUR_PRIVATE_MOUNTS:-}" ]; then
    status=0
    bash "$here/../support/with_private_mounts.sh" bash "$0" "$@" || status=$?
    [ "$status" -eq 77 ] || exit "$status"
fi

WINE=$1
program=$2
probe_exe=$3
artifacts=$4
mkdir -p "$artifacts"
source "$here/wine_session.sh"
probe() { "$WINE" "$probe_exe" "$@"; }
desktop=$HOME/Desktop  # the prefix's desktop folder leads here
cd "$work"

# What the command line writes for the values typed below.
"$WINE" "$program" --length １００ --width 60毫米 --depth 1 --tool 6 > expected.txt ||
    fail "the command line failed"
[ "$(stat -c %s expected.txt)" -eq 237 ] || fail "the command line wrote $(stat -c %s expected.txt) bytes"

# No arguments: the command starts the window program beside it and ends with its exit status.
"$WINE" "$program" > window.log 2>&1 &
app=$!
window=$(await_class contour-gcode-window)

# An empty title; the 643 x 488 frame (wine draws it: there is no window manager) centred on
# the screen, which is all work area here.
for name in WM_NAME _NET_WM_NAME; do
    [[ $(xprop -id "$window" "$name") =~ ^$name\([A-Z0-9_]+\)\ =\ (\"\")?$ ]] ||
        fail "the title is not empty: $(xprop -id "$window" "$name")"
done
read -r left top width height < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x = $4}
    /Absolute upper-left Y:/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
[ "$left $top $width $height" = "318 156 643 488" ] ||
    fail "the frame is ${width}x$height at $left,$top, not 643x488 centred on 1280x800"

# Waits until the G-code box holds something other than file $1; leaves it in box.txt.
await_program() {
    for _ in $(seq 300); do
        probe program > box.txt && [ -s box.txt ] && ! cmp -s box.txt "$1" && return 0
        sleep 0.1
    done
    fail "the G-code box did not change"
}
# Prints the text of the message box.
message() { probe text '信息：'; }
# Waits until window $1 shows the path in the deepest cut's red: more than 500 pixels of it.
await_red_path() {
    local red=0
    for _ in $(seq 100); do
        import -window "$1" preview.png
        red=$(convert preview.png -fill black +opaque 'rgb(204,31,31)' -fill white \
            -opaque 'rgb(204,31,31)' -format '%[fx:int(mean*w*h)]' info:)
        (( red > 500 )) && return 0
        sleep 0.1
    done
    fail "the preview in window $1 shows $red pixels of the path's red"
}

# Enter in the empty form presses 按钮1, whose input check reports the missing length.
xdotool key Return
await_window '信息：' > /dev/null
[ "$(message)" = '请填全信息！' ] || fail "empty form: $(message)"
shoot "$artifacts/windows_message.png"
xdotool key Escape
await_closed '信息：'
await_focus "$window"

# １００ Tab 60毫米 Tab 1 Tab (the step 0.5 stays) Tab, 6 in place of the tool's 2, Enter.
probe type '１００'
xdotool key Tab
probe type '60毫米'
xdotool key Tab
probe type '1'
xdotool key Tab Tab ctrl+a
probe type '6'
xdotool key Return
: > empty.txt
await_program empty.txt
cmp expected.txt box.txt || fail "the G-code box differs from the command line's program"
shoot "$artifacts/windows_form.png"

# F5 opens the toolpath preview beside the form: the path in the deepest cut's red around the
# part; F5 again, with the preview active, hides it.
xdotool key F5
preview=$(await_window '刀路预览')
await_red_path "$preview"
shoot "$artifacts/windows_preview.png"
probe preview > square_panel.txt
xdotool key F5
await_closed '刀路预览'
await_focus "$window"

# Enter again saves (按钮2 is now the default): the name dialog proposes G代码, all selected.
# Esc cancels it quietly; the next Enter asks again and Enter accepts the proposal.
xdotool key Return
await_window '请输入文件名' > /dev/null
xdotool key Escape
await_closed '请输入文件名'
await_focus "$window"
xdotool key Return
await_window '请输入文件名' > /dev/null
[ -z "$(ls -A "$desktop")" ] || fail "a cancelled save wrote $(ls -A "$desktop")"
xdotool search --onlyvisible --name '^信息：$' > /dev/null 2>&1 && fail "a cancelled save said something"
shoot "$artifacts/windows_name_dialog.png"
xdotool key Return
await_closed '请输入文件名'
await_focus "$window"
saved="$desktop/G代码.txt"
for _ in $(seq 300); do [ -f "$saved" ] && break; sleep 0.1; done
cmp expected.txt "$saved" || fail "G代码.txt on the desktop differs from the program"

# A desktop that cannot be written: a new program (corner radius 10, generated with Space on
# 按钮1), Enter saves (按钮2 is the default, whichever button has the focus), the message names
# the file, and the old file keeps its bytes.
read_only=yes
if [ -n "${CONTOUR_PRIVATE_MOUNTS:-}" ]; then
    mount --bind "$desktop" "$desktop" && mount -o remount,bind,ro "$desktop"
elif [ "$(id -u)" -ne 0 ]; then
    chmod a-w "$desktop"
else
    read_only=
    echo "skipped: a read-only desktop (root without a mount namespace of its own)"
fi
if [ -n "$read_only" ]; then
    xdotool key Tab ctrl+a
    probe type '10'
    xdotool key Tab Tab space
    await_program expected.txt
    xdotool key Return
    await_window '请输入文件名' > /dev/null
    xdotool key Return
    await_closed '请输入文件名'
    await_window '信息：' > /dev/null
    [[ $(message) == '保存失败：'*'\Desktop\G代码.txt' ]] || fail "read-only desktop: $(message)"
    xdotool key Escape
    await_closed '信息：'
    await_focus "$window"
    cmp expected.txt "$saved" || fail "the failed save changed G代码.txt"
    [ "$(ls -A "$desktop")" = 'G代码.txt' ] || fail "the failed save left files: $(ls -A "$desktop")"
    if [ -n "${CONTOUR_PRIVATE_MOUNTS:-}" ]; then umount "$desktop"; else chmod u+w "$desktop"; fi
fi

# Waits until `probe $1` succeeds and prints something matching $2; leaves the output in probe.txt.
await_probe() {
    for _ in $(seq 100); do
        probe "$1" > probe.txt 2> /dev/null && { [ -z "$2" ] || grep -q -- "$2" probe.txt; } &&
            return 0
        sleep 0.1
    done
    fail "window_probe $1 never showed $2: $(cat probe.txt)"
}

# A word given twice on line 2 of the G-code box; the box's context menu opens the preview,
# which lists the line. A click on it puts the caret at the line's start (after "O2017" CR LF)
# in the box; the fix typed there clears the list once typing pauses.
read -r box_x box_y < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x = $4}
    /Absolute upper-left Y:/ {y = $4} END {print x + 460, y + 340}')
xdotool mousemove "$box_x" "$box_y" click 1
xdotool key ctrl+Home Down End
probe type ' X1'
xdotool click 3
await_probe menu ''
xdotool key Up Return
await_window '刀路预览' > /dev/null
await_probe preview '问题：1 个'
read -r problem_x problem_y < <(probe problem) || fail "no problem listed"
shoot "$artifacts/windows_preview_problem.png"
xdotool mousemove "$problem_x" "$problem_y" click 1
await_probe caret '^7$'
xdotool key End BackSpace BackSpace BackSpace
await_probe preview '问题：无'

# With the preview open, a program generated anew is drawn anew: 按钮1 clicked in the form, then
# the corner radius set to 5 and generated again (Space on 按钮1) rounds the path in the preview;
# 0 makes it the square program again, drawn as it was at first.
read -r generate_x generate_y < <(probe button '生成G代码') || fail "no button 生成G代码"
# Sets the corner radius box to $1 from 按钮1 and generates; waits for the preview to follow.
generate_with_radius() {
    cp box.txt before_box.txt
    probe preview > before_panel.txt
    xdotool key shift+Tab shift+Tab ctrl+a
    probe type "$1"
    xdotool key Tab Tab space
    await_program before_box.txt
    for _ in $(seq 100); do
        probe preview > panel.txt && ! cmp -s panel.txt before_panel.txt && return 0
        sleep 0.1
    done
    fail "the preview still shows the program before the corner radius $1"
}
xdotool mousemove "$generate_x" "$generate_y" click 1
await_focus "$window"
probe program > box.txt
generate_with_radius 5
grep -q 'G02' box.txt || fail "corner radius 5 made no arcs"
await_red_path "$(xdotool search --onlyvisible --name '^刀路预览$' | head -n1)"
shoot "$artifacts/windows_preview_regenerated.png"
generate_with_radius 0
cmp -s panel.txt square_panel.txt || fail "the square program's preview differs: $(cat panel.txt)"
cmp expected.txt box.txt || fail "corner radius 0 did not give back the first program"

# Esc closes the window; the program, and the command that started it, end with exit code 0.
xdotool key Escape
status=0
timeout 60 tail --pid="$app" -f /dev/null || fail "Esc did not end the program"
wait "$app" || status=$?
[ "$status" -eq 0 ] || { cat window.log >&2; fail "exit code $status"; }

# At 144 dots per inch the form keeps its physical size: its client area is at least one and a
# half times the 624 x 448 pixels the controls need, and no control reaches beyond it.
"$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f > /dev/null
"$WINE" "$(dirname "$program")/contour-gcode-window.exe" &
app=$!
window=$(await_class contour-gcode-window)
fits=$(probe fits) || fail "at 144 dots per inch: $fits"
read -r width height < <(tr x ' ' <<< "${fits%%$'\n'*}")
(( width >= 936 && height >= 672 )) || fail "at 144 dots per inch the client area is ${width}x$height"
shoot "$artifacts/windows_form_144dpi.png"
# The preview too, for 100 x 60, depth 1 (the step, tool and corner proposed).
probe type '100'
xdotool key Tab
probe type '60'
xdotool key Tab
probe type '1'
xdotool key Return
await_program empty.txt
xdotool key F5
await_red_path "$(await_window '刀路预览')"
shoot "$artifacts/windows_preview_144dpi.png"
xdotool key F5
await_closed '刀路预览'
await_focus "$window"
xdotool key Escape
wait "$app" || fail "at 144 dots per inch: exit code $?"
echo "windows end-to-end: passed; screenshots in $artifacts/windows_*.png"
