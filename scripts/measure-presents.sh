#!/usr/bin/env bash
# The windowed program under a steady feed, under a private Xvfb: how often
# it presents the picture and the longest gap between two presents.
#   scripts/measure-presents.sh [--kova BUILD/kova] [--rate LINES_PER_S]
#                               [--seconds S] [--settle S] [--repeat N]
# The feed is the simulated TNC playing a traffic file of RATE lines a
# second (default 1000) from 1000 stations around the demo centre, with LOG
# Prints, per run, presents a second, the longest gap between two presents
# over the measuring window and the program's CPU time (utime + stime of
# all its threads) over it, as a share of one core.
set -euo pipefail
source "$(dirname "$0")/measure-lib.sh"
kova=$measure_root/build/kova
rate=1000
seconds=20
settle=5
repeat=1
while [ $# -gt 0 ]; do
    case $1 in
    --kova) kova=$(readlink -f "$2"); shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    *) echo "usage: $0 [--kova BUILD/kova] [--rate N] [--seconds S] [--settle S] [--repeat N]" >&2
       exit 2 ;;
    esac
done
[ -x "$kova" ] || { echo "measure-presents: no program $kova" >&2; exit 1; }
measure_setup
traffic=$measure_tmp/traffic.txt
# RATE lines a second from 1000 stations: positions that creep, one in ten
# a status text.
awk -v n=$(( (settle + seconds + 10) * rate )) -v rate="$rate" 'BEGIN {
    for (k = 1; k <= n; k++) {
        s = k % 1000
        call = sprintf("K%03dPF", s)
        t = k / rate
        if (k % 10 == 0) {
            printf "%.4f %s>KOVA,WIDE*:@231200/Status %d of station %d\n", t, call, k, s
        } else {
            lat = 3830 + (s % 40) * 0.9 + (k % 97) * 0.001
            lon = 7630 + int(s / 40) * 1.1 + (k % 89) * 0.001
            printf "%.4f %s>KOVA,WB3DIG*,WIDE:@231200/%07.2fN/%08.2fW>090/010/moving %d\n", t, call, lat, lon, s
        }
    }
}' >"$traffic"
for i in $(seq "$repeat"); do
    station=$measure_tmp/station-$i
    make_station "$station"
    log=$measure_tmp/present-$i.log
    start_program "$kova" "$log" --dir "$station" --com1 "sim:tnc:$traffic" --com2 none
    sleep "$settle"
    kill -0 "$run_pid" 2>/dev/null || { echo "measure-presents: the program ended" >&2; cat "$measure_tmp/program.log" >&2; exit 1; }
    c0=$(cpu_ticks "$run_pid")
    t0=$(date +%s%N)
    sleep "$seconds"
    t1=$(date +%s%N)
    c1=$(cpu_ticks "$run_pid")
    stop_program
    awk -v t0="$t0" -v t1="$t1" -v s="$seconds" -v cpu=$(( c1 - c0 )) -v hz="$(getconf CLK_TCK)" '
        $2 >= t0 && $2 <= t1 { n++; if (last) { g = $2 - last; if (g > gap) gap = g }; last = $2 }
        END { printf "presents %.1f/s, longest gap %.1f ms (%d presents in %d s), CPU %.0f %%\n",
                     n / s, gap / 1e6, n, s, 100 * cpu / hz / s }' "$log"
done
