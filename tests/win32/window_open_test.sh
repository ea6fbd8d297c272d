#!/usr/bin/env bash
# Opening program files in the Windows window program under wine, as a person does: named on
# contour-gcode.exe's command line (which hands it to the window program), by Ctrl+O in the
# system's open dialog, and dropped on the window from the X side as a file manager drops it
# (XDND, which wine hands to the window as Windows' drop). A UTF-8 file with LF line ends and a
# GB18030 file arrive whole with CR LF; the preview's title names the file and its picture
# follows; a file holding a NUL byte is refused with a message naming it and the box keeps its
# program; a box edited by hand asks before a file replaces it, and keeps the edit unless the
# operator continues.
# Screenshots of the preview of an opened file, the refusal and the question are kept.
# Usage: window_open_test.sh WINE CONTOUR_GCODE_EXE WINDOW_PROBE_EXE ARTIFACT_DIR
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
WINE=$1
program=$2
probe_exe=$3
artifacts=$4
mkdir -p "$artifacts"
source "$(cd "$(dirname "$0")" && pwd)/wine_session.sh"
probe() { "$WINE" "$probe_exe" "$@"; }
here=$(cd "$(dirname "$0")" && pwd)
drop() { /usr/bin/python3 "$here/../support/xdnd_drop.py" "$box_x" "$box_y" "$1" || fail "the drop of $1 failed"; }
cd "$work"

# The files, and the G-code box's text each must give (UTF-8, lines ended CR LF).
printf '(零件 100 × 60)\nG0 X0 Y0 Z5\nG1 Z-1 F100\nG1 X100\nG1 Y60\nG1 X0\nG1 Y0\nM30\n' > part.nc
sed 's/$/\r/' part.nc > part.expected
printf '(第二个)\r\nG0 X0 Y0 Z5\r\nG1 Z-1 F100\r\nG1 X50 Y50\r\nM30\r\n' > second.expected
iconv -f UTF-8 -t GB18030 second.expected > second.ngc
printf 'G0 X0 Y0\r\nG1 X20 Y0 F100\r\nM30\r\n' > third.tap
cp third.tap third.expected
printf 'G0\0X1\r\n' > binary.nc
windows_path() { winepath -w "$work/$1"; }

# Waits until the G-code box holds exactly file $1.
await_box() {
    for _ in $(seq 300); do
        probe program > box.txt && cmp -s box.txt "$1" && return 0
        sleep 0.1
    done
    fail "the G-code box does not hold $1: $(head -c 300 box.txt)"
}
# Waits until the preview's title is $1.
await_title() {
    for _ in $(seq 100); do
        [ "$(probe title)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the preview is titled $(probe title), not $1"
}
# Chooses file $1 in the open dialog that Ctrl+O brings up.
open_with_dialog() {
    xdotool key ctrl+o
    await_window '打开G代码文件' > /dev/null
    probe type "$(windows_path "$1")"
    xdotool key Return
    await_closed '打开G代码文件'
}

# Named on the command line, relative to the folder it is started in.
"$WINE" "$program" part.nc > window.log 2>&1 &
app=$!
window=$(await_class contour-gcode-window)
await_box part.expected

# F5: the preview names the file.
xdotool key F5
preview=$(await_window '刀路预览 - part.nc')
shoot "$artifacts/windows_open_preview.png"
probe preview > part_panel.txt

# Ctrl+O in the preview; a file holding a NUL byte is refused, naming it; nothing changes.
open_with_dialog binary.nc
await_window '信息：' > /dev/null
[[ $(probe text '信息：') == '不是文本文件（含有空字节）：'*'binary.nc' ]] ||
    fail "binary.nc: $(probe text '信息：')"
shoot "$artifacts/windows_open_refused.png"
xdotool key Escape
await_closed '信息：'
await_box part.expected
[ "$(probe title)" = '刀路预览 - part.nc' ] || fail "a refused file renamed the preview: $(probe title)"

# Ctrl+O again: the GB18030 file; the preview names it and draws it.
open_with_dialog second.ngc
await_box second.expected
await_title '刀路预览 - second.ngc'
for _ in $(seq 100); do
    probe preview > panel.txt && ! cmp -s panel.txt part_panel.txt && break
    sleep 0.1
done
cmp -s panel.txt part_panel.txt && fail "the preview still shows part.nc"

# Edited by hand, then a file dropped on the window: the question; Esc keeps the edit.
read -r box_x box_y < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x = $4}
    /Absolute upper-left Y:/ {y = $4} END {print x + 460, y + 340}')
xdotool mousemove "$box_x" "$box_y" click 1
xdotool key ctrl+End
probe type 'G0 Z5'
probe program > edited.txt
cmp -s edited.txt second.expected && fail "the typing did not reach the G-code box"
drop third.tap
await_window '信息：' > /dev/null
[[ $(probe text '信息：') == *'改过'* ]] || fail "the question: $(probe text '信息：')"
shoot "$artifacts/windows_open_question.png"
xdotool key Escape
await_closed '信息：'
await_box edited.txt
# Dropped again, and the operator continues (Alt+Y): the file replaces the edit.
drop third.tap
await_window '信息：' > /dev/null
xdotool key alt+y
await_closed '信息：'
await_box third.expected
await_title '刀路预览 - third.tap'

# Esc in the form ends the program, and the command that started it, with exit code 0.
window_focus=$(xdotool getwindowfocus)
[ "$window_focus" = "$window" ] || xdotool mousemove "$box_x" "$box_y" click 1
xdotool key Escape
status=0
timeout 60 tail --pid="$app" -f /dev/null || fail "Esc did not end the program"
wait "$app" || status=$?
[ "$status" -eq 0 ] || { cat window.log >&2; fail "exit code $status"; }
echo "windows open: passed; screenshots in $artifacts/windows_open_*.png"
