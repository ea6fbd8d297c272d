#!/usr/bin/env bash
# Reading the 10,000-pass corner-arc program (1.3 MB) as whole processes: contour-gcode
# --inspect (read, measure, report) beside LinuxCNC's rs274 -g (read, print every canonical
# call), the CPU time of each taken ROUNDS times, interleaved and in alternating order; prints
# each one's median time and speed in MB/s, and the ratio of the medians. Start-up counts for
# both.
# Usage: reading_speed_bench.sh CONTOUR_GCODE [ROUNDS]
set -euo pipefail
program=$1
rounds=${2:-21}
rs274=$(command -v rs274) || { echo "rs274 (LinuxCNC) is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$program" --length 100 --width 60 --depth 5000 --step 0.5 --tool 6 --radius 10 \
    -o "$work/program.nc"
bytes=$(stat -c %s "$work/program.nc")

# CPU time (user and system) of one run in microseconds: on a shared machine the time spent
# waiting for a core is not the program's.
TIMEFORMAT='%3U %3S'
cpu_time() {  # command... ; sets cpu
    local seconds
    seconds=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
    cpu=$(awk -v s="$seconds" 'BEGIN { split(s, t, " "); printf "%d", (t[1] + t[2]) * 1e6 }')
}
run_reader() { cpu_time "$program" --inspect "$work/program.nc"; reader_times+=("$cpu"); }
run_controller() {
    cpu_time "$rs274" -g "$work/program.nc" "$work/canon.txt"
    controller_times+=("$cpu")
}

reader_times=()
controller_times=()
for ((round = 0; round < rounds; ++round)); do
    if ((round % 2 == 0)); then run_reader; run_controller; else run_controller; run_reader; fi
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
report() {  # name, median in microseconds
    awk -v name="$1" -v us="$2" -v bytes="$bytes" \
        'BEGIN { printf "%-28s %8.1f ms  %7.1f MB/s\n", name, us / 1000, bytes / us }'
}
reader_median=$(median "${reader_times[@]}")
controller_median=$(median "${controller_times[@]}")
echo "$bytes bytes, median of $rounds rounds:"
report "contour-gcode --inspect" "$reader_median"
report "rs274 -g" "$controller_median"
awk -v r="$reader_median" -v c="$controller_median" \
    'BEGIN { printf "rs274 takes %.1f times as long\n", c / r }'
