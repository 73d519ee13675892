#!/usr/bin/env bash
# The windowed program at rest on the demo station under a private Xvfb:
# CPU time (utime + stime of all its threads) over a measuring window after
# a settling time, its peak resident memory (VmHWM) and its presents.
#   scripts/measure-idle.sh [--kova BUILD/kova] [--seconds S] [--settle S]
#                           [--traffic one|none|demo|FILE] [--repeat N]
# one (default): one packet a second; none: a TNC that hears nothing;
# demo: the built-in demo traffic.
set -euo pipefail
source "$(dirname "$0")/measure-lib.sh"
kova=$measure_root/build/kova
seconds=60
settle=5
traffic=one
repeat=1
while [ $# -gt 0 ]; do
    case $1 in
    --kova) kova=$(readlink -f "$2"); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --traffic) traffic=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    *) echo "usage: $0 [--kova BUILD/kova] [--seconds S] [--settle S] [--traffic one|none|demo|FILE] [--repeat N]" >&2
       exit 2 ;;
    esac
done
[ -x "$kova" ] || { echo "measure-idle: no program $kova" >&2; exit 1; }
measure_setup
case $traffic in
one) make_traffic "$measure_tmp/traffic.txt" $((settle + seconds + 60)); com1=sim:tnc:$measure_tmp/traffic.txt ;;
none) com1=sim:tnc ;;
demo) com1=sim:tnc:demo@38.9,-77.0 ;;
*) com1=sim:tnc:$(readlink -f "$traffic") ;;
esac
hz=$(getconf CLK_TCK)
for i in $(seq "$repeat"); do
    station=$measure_tmp/station-$i
    make_station "$station"
    log=$measure_tmp/present-$i.log
    start_program "$kova" "$log" --dir "$station" --com1 "$com1" --com2 none
    sleep "$settle"
    kill -0 "$run_pid" 2>/dev/null || { echo "measure-idle: the program ended" >&2; cat "$measure_tmp/program.log" >&2; exit 1; }
    c0=$(cpu_ticks "$run_pid")
    p0=$(wc -l <"$log")
    sleep "$seconds"
    c1=$(cpu_ticks "$run_pid")
    p1=$(wc -l <"$log")
    hwm=$(status_kb "$run_pid" VmHWM)
    threads=$(status_kb "$run_pid" Threads)
    stop_program
    awk -v c="$((c1 - c0))" -v hz="$hz" -v s="$seconds" -v p="$((p1 - p0))" -v m="$hwm" -v th="$threads" \
        -v t="$traffic" -v i="$i" 'BEGIN {
        printf "run %d, traffic %s: CPU %.2f %% of a core (%d ticks in %d s), resident memory (VmHWM) %.1f MB, %d threads, %.2f presents a second\n",
            i, t, 100 * c / hz / s, c, s, m / 1024, th, p / s
    }'
done
