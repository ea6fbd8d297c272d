#!/usr/bin/env bash
# The Windows command line under wine: the reference programs byte for byte through a binary
# standard output (CR LF not doubled), values typed with full-width digits and Chinese units
# arriving whole from the wide command line, a Chinese -o file name written and replaced, a
# missing folder refused, and no window program to open beside it.
# Usage: windows_command_line_test.sh WINE CONTOUR_GCODE_EXE
set -euo pipefail
wine=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$wine" "$program" "$@"; }

header=(O2017 'G00 G54 G90 X0 Y0' 'M03 S9000 F200' 'G00 Z5' 'G00 X0 Y0' '')
footer=('G00 Z5' 'G00 X0 Y0' 'G00 Z15' M05 M30)
square_pass() { printf '%s\r\n' "G01 Z-$1" 'G01 X0 Y66' 'G01 X106 Y66' 'G01 X106 Y0' 'G01 X0 Y0' ''; }
arc_pass() {
    printf '%s\r\n' "G01 Z-$1" 'G01 X0 Y53' 'G02 X13 Y66 R13' 'G01 X93 Y66' 'G02 X106 Y53 R13' \
        'G01 X106 Y13' 'G02 X93 Y0 R13' 'G01 X13 Y0' 'G02 X0 Y13 R13' ''
}
{ printf '%s\r\n' "${header[@]}" 'G00 X0 Y0'; square_pass 0.5; square_pass 1
  printf '%s\r\n' "${footer[@]}"; printf '%%'; } > square.txt
{ printf '%s\r\n' "${header[@]}" 'G00 X0 Y13'; arc_pass 0.5; arc_pass 1
  printf '%s\r\n' "${footer[@]}"; printf '%%'; } > arc.txt

square=(--length 100 --width 60 --depth 1 --tool 6)
run "${square[@]}" > out.txt || fail "square: exit $?"
cmp square.txt out.txt || fail "square program differs"
run --length １００ --width 60毫米 --depth 1mm --tool ６ --radius 1e1 > out.txt ||
    fail "arc: exit $?"
cmp arc.txt out.txt || fail "full-width digits or 毫米 did not arrive whole"
# A character outside the code page must not be read as a look-alike digit: 1² is 1, not 12.
run --length 100² --width 60 --depth 1 --tool 6 > out.txt || fail "100²: exit $?"
cmp square.txt out.txt || fail "100² did not read as 100"

printf 'old' > 零件.nc
run "${square[@]}" --radius 10 -o 零件.nc > out.txt || fail "-o: exit $?"
cmp arc.txt 零件.nc || fail "the Chinese file name was not replaced with the program"
[ ! -s out.txt ] || fail "-o also wrote to standard output"
[ "$(ls -A | sort | tr '\n' ' ')" = "arc.txt out.txt square.txt 零件.nc " ] ||
    fail "unexpected files: $(ls -A)"

status=0
run "${square[@]}" -o 缺少/零件.nc 2> err.txt || status=$?
[ "$status" -eq 5 ] || fail "missing folder: exit $status"
grep -q '^保存失败：缺少/零件.nc' err.txt || fail "missing folder message: $(cat err.txt)"
[ ! -e 缺少 ] || fail "a folder was created"

status=0
run --inspect 零件.nc > report.txt || status=$?
[ "$status" -eq 0 ] || fail "--inspect: exit $status"
grep -q '^下刀次数：2' report.txt || fail "--inspect report: $(cat report.txt)"

# Without arguments the command starts the window program beside it; alone, it says so.
mkdir alone && cp "$program" alone/
status=0
"$wine" alone/"$(basename "$program")" 2> err.txt || status=$?
[ "$status" -eq 2 ] || fail "no arguments, no window program: exit $status"
grep -q '找不到窗口程序' err.txt || fail "no arguments message: $(cat err.txt)"
echo "windows command line: passed"
