#!/usr/bin/env bash
# Start-up of the windowed program: the time from its exec to its first
# present (the map is on the screen by then), on the demo station under a
# private Xvfb, repeated.
#   scripts/measure-start.sh [--kova BUILD/kova] [--repeat N]
# Prints each run and the median, as "start to first map, windowed: X ms".
set -euo pipefail
source "$(dirname "$0")/measure-lib.sh"
kova=$measure_root/build/kova
repeat=15
while [ $# -gt 0 ]; do
    case $1 in
    --kova) kova=$(readlink -f "$2"); shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    *) echo "usage: $0 [--kova BUILD/kova] [--repeat N]" >&2; exit 2 ;;
    esac
done
[ -x "$kova" ] || { echo "measure-start: no program $kova" >&2; exit 1; }
measure_setup
make_traffic "$measure_tmp/traffic.txt" 600
times=()
for i in $(seq "$repeat"); do
    station=$measure_tmp/station-$i
    make_station "$station"
    log=$measure_tmp/present-$i.log
    start_program "$kova" "$log" --dir "$station" --com1 "sim:tnc:$measure_tmp/traffic.txt" --com2 none
    for _ in $(seq 200); do
        [ -s "$log" ] && break
        sleep 0.05
    done
    stop_program
    [ -s "$log" ] || { echo "measure-start: run $i never presented" >&2; cat "$measure_tmp/program.log" >&2; exit 1; }
    t0=$(cat "$measure_tmp/t0")
    t1=$(awk 'NR == 1 { print $2 }' "$log")
    ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')
    times+=("$ms")
    echo "run $i: $ms ms"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "start to first map, windowed: %.1f ms (median of %d; min %.1f, max %.1f)\n", m, NR, v[1], v[NR]
}'
