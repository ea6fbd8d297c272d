#!/usr/bin/env bash
# A CAM-sized program in the real window under Xvfb and openbox, watched from outside: a 30 MB
# 3D surfacing program (about a million short G1 moves), generated here, opened by
# `contour-gcode FILE`; F5 shows its picture, a few keys are typed at its end, and the picture
# is zoomed in and out with the wheel. All the while window_ping pings the main window, and the
# preview once it is open, as a desktop pings a window to tell whether it is frozen: how long
# each ping waits for its answer is how long the window's thread worked at a stretch. The
# longest wait of each window in each phase (opening, typing, zooming), and when it was, go to
# large_program_<size>.txt beside the screenshots of the picture read and zoomed: figures to
# read, not judged here, since they are times. What fails is a window that never settles on its
# picture while answering, or that, once everything is done, does not answer within the 5 s
# after which a desktop calls it not responding.
# Usage: large_program_test.sh PROGRAM WINDOW_PING ARTIFACT_DIR [WIDTHxHEIGHT]
set -euo pipefail
program=$1
window_ping=$2
artifacts=$3
screen=${4:-1920x1080}
mkdir -p "$artifacts"
work=$(mktemp -d)
pings=()
trap 'kill "${pings[@]}" "$app" "$wm" "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
app= wm= xvfb=
source "$(dirname "$0")/x_session.sh"
report=$artifacts/large_program_$screen.txt

# Rows 0.1 mm apart across a 100 mm square, 0.2 mm moves along them, Z a gentle wave, as a
# finishing pass over a mould leaves it; 30 MB.
awk 'BEGIN {
    printf "G21 G90 G17 G54\nT1 M6\nS12000 M3\nG0 Z5\nG0 X0 Y0\nG1 Z0 F1500\n"
    size = 0
    for (row = 0; size < 30 * 1024 * 1024; ++row) {
        y = (row % 1000) * 0.1
        for (step = 0; step <= 500; ++step) {
            x = row % 2 == 0 ? step * 0.2 : 100 - step * 0.2
            line = sprintf("G1 X%.3f Y%.3f Z%.4f\n", x, y, -1 - 0.5 * sin(x / 7) * cos(y / 9))
            printf "%s", line
            size += length(line)
        }
    }
    printf "G0 Z5\nM30\n"
}' > "$work/surface.nc"

# Pings window $1, named $2, until the phase under way ends; its answers in a file of the
# phase's name and the window's.
watch() {
    "$window_ping" "$1" > "$work/pings-$phase-$2.txt" &
    pings+=($!)
}
# Ends the phase: stops its pings and writes the longest wait of each window.
end_phase() {
    kill -TERM "${pings[@]}"
    wait "${pings[@]}" || true
    pings=()
    local file sent answered longest at
    for file in "$work/pings-$phase"-*.txt; do
        read -r _ sent _ answered _ longest _ at _ < "$file" || fail "no answer count in $file"
        echo "$(basename "$file" .txt): $sent pings, $answered answered, longest wait" \
            "$longest ms, $at ms into the phase" | tee -a "$report"
    done
}

# Waits up to three minutes until window $1 answers pings and shows the same picture for two
# seconds running: the reading's progress changes it until the picture is there, and a window
# that does not answer may be about to change it.
drawn() {
    local previous=$work/drawn-previous.png now=$work/drawn-now.png still=0 answered
    shoot "$1" "$previous"
    for _ in $(seq 180); do
        read -r _ _ _ answered _ < <("$window_ping" "$1" 1)
        shoot "$1" "$now"
        if (( answered > 0 && $(differ "$now" "$previous") < 100 )); then
            (( ++still >= 2 )) && return 0
        else
            still=0
        fi
        mv "$now" "$previous"
    done
    fail "window $1 did not settle on its picture"
}

: > "$report"
started=$(date +%s%N)
since_start() { echo "$(( ($(date +%s%N) - started) / 1000000 )) ms"; }
unset QT_QPA_PLATFORM
"$program" "$work/surface.nc" > "$work/app.log" 2>&1 &
app=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --class contour-gcode | head -n1) ||
    fail "the window did not appear"
phase=opening
watch "$window" main
echo "window shown $(since_start) after start" | tee -a "$report"
focus "$window"

xdotool key F5
preview=$(timeout 120 xdotool search --sync --onlyvisible --name '^刀路预览 - surface.nc$' |
    head -n1) || fail "no preview"
watch "$preview" preview
drawn "$preview"
echo "picture settled $(since_start) after start (2 s of it to be sure)" | tee -a "$report"
end_phase
shoot "$preview" "$artifacts/large_program_read_$screen.png"

# Typing at the program's end: each pause reads the whole program again.
phase=typing
watch "$window" main
watch "$preview" preview
focus "$window"
xdotool key ctrl+End
xdotool type --delay 150 '(checked)'
drawn "$preview"
end_phase

# The wheel over the picture's middle: in, then out again.
phase=zooming
watch "$window" main
watch "$preview" preview
read -r left top width height < <(frame "$preview")
xdotool mousemove $((left + width / 3)) $((top + height / 3))
for _ in 1 2 3 4 5 6; do xdotool click 4; sleep 0.2; done
drawn "$preview"
shoot "$preview" "$artifacts/large_program_zoomed_$screen.png"
for _ in 1 2 3 4 5 6; do xdotool click 5; sleep 0.2; done
drawn "$preview"
end_phase

# With everything done, the window answers within the time a desktop gives it.
read -r _ _ _ answered _ < <("$window_ping" "$window" 5)
(( answered > 0 )) || fail "the window does not answer, with nothing left to do"
focus "$window"
xdotool key Escape
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Esc did not end the program"
echo "large program: passed; $report, screenshots in $artifacts/large_program_*_$screen.png"
