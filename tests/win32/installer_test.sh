#!/usr/bin/env bash
# The setup program under wine, in a private prefix: a silent install (/S) puts both programs
# and the uninstaller under Program Files\contour-gcode, the shortcuts 轮廓G代码 on the desktop
# and in the Start menu lead to the window program with its icon, and the list of installed
# programs names it; the window program is offered in "打开方式" for every program file's ending
# (.nc .ngc .tap .cnc .gcode .txt) while no ending's default program changes; the window starts
# from the desktop shortcut and ends with Esc; a silent uninstall takes away everything the
# install added, files and registry alike.
# Usage: installer_test.sh WINE SETUP_EXE ARTIFACT_DIR
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
WINE=$1
setup=$2
artifacts=$3
mkdir -p "$artifacts"
source "$(cd "$(dirname "$0")" && pwd)/wine_session.sh"
cd "$work"

drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/contour-gcode"
window='C:\Program Files\contour-gcode\contour-gcode-window.exe'
desktop_shortcut='C:\users\Public\Desktop\轮廓G代码.lnk'
shortcuts=("$drive/users/Public/Desktop/轮廓G代码.lnk"
           "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/轮廓G代码.lnk")
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\contour-gcode'
# Every file and folder of the prefix's drive, but the temporary ones.
inventory() { find "$drive" -path "$drive/users/*/Temp" -prune -o -print | sort; }
inventory > before.txt
classes='HKLM\Software\Classes'
"$WINE" reg export "$classes" classes_before.reg /y > /dev/null || fail "no $classes to export"
# The default program of an ending, as `reg query` prints it (empty when there is none).
default_of() {
    "$WINE" reg query "$classes\.$1" /ve 2> /dev/null | tr -d '\r' | grep -a REG_ |
        grep -v -F '(value not set)' || true
}
endings=(nc ngc tap cnc gcode txt)
for ending in "${endings[@]}"; do default_of "$ending" > "default_$ending.txt"; done

"$WINE" "$setup" /S || fail "the silent install failed"
for file in contour-gcode.exe contour-gcode-window.exe uninstall.exe; do
    [ -f "$folder/$file" ] || fail "not installed: $file"
done
# A shortcut names its target's path in the system's code page, its icon's file in UTF-16.
for shortcut in "${shortcuts[@]}"; do
    [ -f "$shortcut" ] || fail "no shortcut $shortcut"
    strings "$shortcut" | grep -q -x -F "$window" ||
        fail "$shortcut does not lead to the window program"
    strings -e l "$shortcut" | grep -q -F "$window" || fail "$shortcut has not the program's icon"
done
"$WINE" reg export "$key" entry.reg /y > /dev/null || fail "not in the list of installed programs"
iconv -f UTF-16LE -t UTF-8 entry.reg | tr -d '\r' > entry.txt
grep -q -x '"DisplayName"="轮廓G代码"' entry.txt || fail "the entry's name: $(cat entry.txt)"
grep -q -x -F '"UninstallString"="\"C:\\Program Files\\contour-gcode\\uninstall.exe\""' entry.txt ||
    fail "the uninstaller is not registered beside the programs: $(cat entry.txt)"

# Offered for each ending through the program's own ProgID and the application's supported
# types, each opening the file in the window program; no ending's default changed.
progid=contour-gcode.program
query() { "$WINE" reg query "$@" 2> /dev/null | tr -d '\r'; }
command_line="\"$window\" \"%1\""
for key in "$classes\\$progid\shell\open\command" \
    "$classes\Applications\contour-gcode-window.exe\shell\open\command"; do
    query "$key" /ve | grep -q -F "$command_line" || fail "$key: $(query "$key" /ve)"
done
for ending in "${endings[@]}"; do
    query "$classes\.$ending\OpenWithProgids" /v "$progid" > /dev/null ||
        fail ".$ending does not offer the window program"
    query "$classes\Applications\contour-gcode-window.exe\SupportedTypes" /v ".$ending" > /dev/null ||
        fail "the window program does not name .$ending among its types"
    default_of "$ending" | cmp -s - "default_$ending.txt" ||
        fail "the install changed the default program of .$ending: $(default_of "$ending")"
done
# regedit's export keeps the Chinese name, which the console's code page may not.
"$WINE" reg export "$classes\Applications\contour-gcode-window.exe" application.reg /y > /dev/null
iconv -f UTF-16LE -t UTF-8 application.reg | tr -d '\r' | grep -q -x '"FriendlyAppName"="轮廓G代码"' ||
    fail "the window program is not named 轮廓G代码 in the open-with list"

# The window from the desktop shortcut, as a double click starts it.
"$WINE" start /wait "$desktop_shortcut" &
app=$!
await_class contour-gcode-window > /dev/null
shoot "$artifacts/windows_installed.png"
xdotool key Escape
wait "$app" || fail "the window started from the shortcut ended with exit code $?"

# The uninstaller runs from a copy in the temporary folder, so the prefix is waited for.
"$WINE" "$folder/uninstall.exe" /S || fail "the silent uninstall failed"
wineserver -w
inventory > after.txt
diff before.txt after.txt > left.txt || fail "the uninstall left changes: $(cat left.txt)"
"$WINE" reg export "$classes" classes_after.reg /y > /dev/null || fail "no $classes to export"
diff <(iconv -f UTF-16LE -t UTF-8 classes_before.reg) <(iconv -f UTF-16LE -t UTF-8 classes_after.reg) \
    > left.txt || fail "the uninstall left registry changes: $(head -40 left.txt)"
"$WINE" reg query "$key" > /dev/null 2>&1 && fail "the uninstall left the entry in the list"
echo "windows installer: passed"
