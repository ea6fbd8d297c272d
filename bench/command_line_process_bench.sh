#!/usr/bin/env bash
# The whole contour-gcode process writing the 9,999-pass program (depth 1000, step 0.1) to a
# file, beside cp copying the same bytes: both timed ROUNDS times, interleaved and in alternating
# order, and the ratio of their medians printed. The ratio says what starting the command,
# generating and saving atomically cost against the least any program pays to write that file.
# Usage: command_line_process_bench.sh CONTOUR_GCODE [ROUNDS]
set -euo pipefail
program=$1
rounds=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

arguments=(--length 100 --width 60 --depth 1000 --step 0.1 --tool 6 --radius 10)
"$program" "${arguments[@]}" -o "$work/program.nc"

# Microseconds, read without starting a process.
now() { now=${EPOCHREALTIME/./}; }
run_command() { now; local start=$now; "$program" "${arguments[@]}" -o "$work/out.nc"; now; command_times+=($((now - start))); }
run_copy() { now; local start=$now; cp "$work/program.nc" "$work/copy.nc"; now; copy_times+=($((now - start))); }

command_times=()
copy_times=()
for ((round = 0; round < rounds; ++round)); do
    if ((round % 2 == 0)); then run_command; run_copy; else run_copy; run_command; fi
done
cmp -s "$work/program.nc" "$work/out.nc" || { echo "the command wrote other bytes" >&2; exit 1; }

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
command_median=$(median "${command_times[@]}")
copy_median=$(median "${copy_times[@]}")
awk -v c="$command_median" -v p="$copy_median" -v n="$rounds" -v bytes="$(stat -c %s "$work/program.nc")" 'BEGIN {
    printf "contour-gcode -o (9,999 passes, %d bytes): median %.2f ms\n", bytes, c / 1000
    printf "cp of the same bytes:                       median %.2f ms\n", p / 1000
    printf "ratio command / cp: %.2fx (medians of %d interleaved runs each)\n", c / p, n
}'
