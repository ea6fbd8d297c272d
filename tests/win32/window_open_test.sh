#!/usr/bin/env bash
# Opening program files in the Windows window program under wine, as a person does: named on
# contour-gcode.exe's command line (which hands it to the window program), by Ctrl+O in the
# system's open dialog, and dropped on the window from the X side as a file manager drops it
# (XDND, which wine hands to the window as Windows' drop). A UTF-8 file with LF line ends and a
# GB18030 file arrive whole with CR LF; the preview's title names the file and its picture
# follows; a tool table chosen in the preview is named by its figures and kept in the registry;
# a file holding a NUL byte is refused with a message naming it and the box keeps its
# program; a box edited by hand asks before a file replaces it, and keeps the edit unless the
# operator continues.
# The screen is WIDTHxHEIGHT; the screenshots of the preview of an opened file, the clicked
# path, the refusal and the question are kept under names that carry it.
# Usage: window_open_test.sh WINE CONTOUR_GCODE_EXE WINDOW_PROBE_EXE ARTIFACT_DIR WIDTHxHEIGHT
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
here=$(cd "$(dirname "$0")" && pwd)
drop() { /usr/bin/python3 "$here/../support/xdnd_drop.py" "$box_x" "$box_y" "$1" || fail "the drop of $1 failed"; }
cd "$work"

# The files, and the G-code box's text each must give (UTF-8, lines ended CR LF).
printf '(零件 100 × 60)\nG0 X0 Y0 Z5\nG1 Z-1 F100\nG1 X100\nG1 Y60\nG1 X0\nG1 Y0\nM30\n' > '零件 一.nc'
sed 's/$/\r/' '零件 一.nc' > part.expected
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
# Waits until window $1 shows the path in the deepest cut's red: more than 300 pixels of it.
await_red_path() {
    local red=0
    for _ in $(seq 100); do
        import -window "$1" preview.png
        red=$(convert preview.png -fill black +opaque 'rgb(204,31,31)' -fill white \
            -opaque 'rgb(204,31,31)' -format '%[fx:int(mean*w*h)]' info:)
        (( red > 300 )) && return 0
        sleep 0.1
    done
    fail "the preview in window $1 shows $red pixels of the path's red"
}
# Chooses file $1 in the open dialog that Ctrl+O brings up.
open_with_dialog() {
    xdotool key ctrl+o
    await_window '打开G代码文件' > /dev/null
    probe type "$(windows_path "$1")"
    xdotool key Return
    await_closed '打开G代码文件'
}

# Named on the command line, relative to the folder it is started in, with a blank and Chinese
# in its name.
"$WINE" "$program" '零件 一.nc' > window.log 2>&1 &
app=$!
window=$(await_class contour-gcode-window)
await_box part.expected

# F5: the preview names the file.
xdotool key F5
preview=$(await_window '刀路预览 - 零件 一.nc')
probe preview > part_panel.txt

# A click on the path's right edge, the move of line 5 (G1 Y60), selects that line in the G-code
# box; ← → step to the next and previous move, Home and End to the first and last, the caret
# going with them and the line under the side view saying the move.
await_red_path "$preview"
read -r view_x view_y view_width view_height < <(probe view) || fail "no top view"
import -window root -crop "${view_width}x${view_height}+$view_x+$view_y" +repage view.png
read -r edge_x edge_y < <(convert view.png txt:- | awk -F'[,: ]+' '/#CC1F1F/ {
    if ($1 > x) { x = $1; low = $2; high = $2 } else if ($1 == x) { if ($2 > high) high = $2 }
} END { print x, int((low + high) / 2) }')
[ -n "$edge_x" ] || fail "no path's red in the top view"
# Where line $1 of the first file starts in the box, in UTF-16 units.
line_start() { head -n $(($1 - 1)) part.expected | iconv -f UTF-8 -t UTF-16LE | wc -c | awk '{print $1 / 2}'; }
await_caret() {
    for _ in $(seq 100); do [ "$(probe caret)" = "$(line_start "$1")" ] && return 0; sleep 0.1; done
    fail "the caret is at $(probe caret), not at the start of line $1 ($(line_start "$1"))"
}
await_move_line() {
    for _ in $(seq 100); do probe preview | grep -q "^第 $1 行：" && return 0; sleep 0.1; done
    fail "the preview does not say the move of line $1: $(probe preview)"
}
xdotool mousemove $((view_x + edge_x)) $((view_y + edge_y)) click 1
await_caret 5
await_move_line 5
await_focus "$window"
shoot "$artifacts/windows_open_${WINE_SCREEN}_clicked.png"
# A click away from the path (in a corner the form does not cover) gives the preview the keys
# and leaves the caret.
xdotool mousemove $((view_x + view_width - 4)) $((view_y + view_height - 4)) click 1
await_focus "$preview"
xdotool key Right
await_caret 6
await_move_line 6
xdotool key Left Left
await_caret 4
xdotool key End
await_caret 7
xdotool key Home
await_caret 2
await_move_line 2
shoot "$artifacts/windows_open_${WINE_SCREEN}_preview.png"

# Ctrl+O in the preview; a file holding a NUL byte is refused, naming it; nothing changes.
open_with_dialog binary.nc
await_window '信息：' > /dev/null
[[ $(probe text '信息：') == '不是文本文件（含有空字节）：'*'binary.nc' ]] ||
    fail "binary.nc: $(probe text '信息：')"
shoot "$artifacts/windows_open_${WINE_SCREEN}_refused.png"
xdotool key Escape
await_closed '信息：'
await_box part.expected
[ "$(probe title)" = '刀路预览 - 零件 一.nc' ] || fail "a refused file renamed the preview: $(probe title)"

# Ctrl+O again: the GB18030 file; the preview names it and draws it.
open_with_dialog second.ngc
await_box second.expected
await_title '刀路预览 - second.ngc'
for _ in $(seq 100); do
    probe preview > panel.txt && ! cmp -s panel.txt part_panel.txt && break
    sleep 0.1
done
cmp -s panel.txt part_panel.txt && fail "the preview still shows the first file"

# The preview's 刀具表… button: its first entry chooses a tool table in the open dialog, which
# the figures name and the registry keeps; its second goes back to none.
printf 'T1 P1 Z10 D6 ;end mill\r\n' > mill.tbl
tool_table_entry() {
    read -r button_x button_y < <(probe button '刀具表…') || fail "no tool table button"
    xdotool mousemove "$button_x" "$button_y" click 1
    for _ in $(seq 50); do probe menu && break; sleep 0.1; done
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
}
await_panel() {
    for _ in $(seq 100); do probe preview | grep -qF "$1" && return 0; sleep 0.1; done
    fail "the preview does not say $1: $(probe preview)"
}
await_panel '刀具表：未给出（刀长、刀径都按 0）'
tool_table_entry 1
await_window '选择刀具表文件…' > /dev/null
probe type "$(windows_path mill.tbl)"
xdotool key Return
await_closed '选择刀具表文件…'
await_panel '刀具表：mill.tbl'
"$WINE" reg query 'HKCU\Software\contour-gcode' /v ToolTable 2> /dev/null | grep -qF 'mill.tbl' ||
    fail "the registry does not keep the tool table"
shoot "$artifacts/windows_open_${WINE_SCREEN}_tool_table.png"
tool_table_entry 2
await_panel '刀具表：未给出（刀长、刀径都按 0）'

# Edited by hand, then a file dropped on the window: the question; Esc keeps the edit. The
# preview, last in front, may cover the G-code box on a smaller screen: a click on the form's
# labels, which it leaves in sight, brings the form forward first.
read -r form_x form_y box_x box_y < <(xwininfo -id "$window" | awk '
    /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
    END {print x + 30, y + 30, x + 460, y + 340}')
xdotool mousemove "$form_x" "$form_y" click 1
await_focus "$window"
xdotool mousemove "$box_x" "$box_y" click 1
xdotool key ctrl+End
probe type 'G0 Z5'
probe program > edited.txt
cmp -s edited.txt second.expected && fail "the typing did not reach the G-code box"
drop third.tap
await_window '信息：' > /dev/null
[[ $(probe text '信息：') == *'改过'* ]] || fail "the question: $(probe text '信息：')"
shoot "$artifacts/windows_open_${WINE_SCREEN}_question.png"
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
echo "windows open: passed; screenshots in $artifacts/windows_open_${WINE_SCREEN}_*.png"
