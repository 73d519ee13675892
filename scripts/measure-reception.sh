#!/usr/bin/env bash
# Headless reception at a feed's rate, as a user's run does it: the demo
# station, the program on its virtual clock, a simulated TNC playing a
# traffic file of LINES monitor lines from HEARD distinct stations, RATE
# lines a second of virtual time, the tables sized by --stations. Prints
# lines per second of CPU time (user + system of the whole run, start-up
# included), the same without the start-up (the CPU time of a run with no
# lines taken off), and the peak resident memory (from the kernel's
# rusage).
#
# Usage: scripts/measure-reception.sh [--kova BUILD/kova] [--stations N]
#            [--heard H] [--lines L] [--rate R] [--repeat R] [--other-files F]
# --rate paces the feed: a feed that brings as many lines a second as the
# program is to take (the default, 250 000) has the once-a-second work (the
# tidy map's redraw of moved stations, the time box, the log's sync) as
# often per line as such a feed has in real time; --rate 1000 is the pace
# of earlier measurements, with that work 250 times as often per line.
# --other-files puts F other files into the station directory first, as a
# station that has kept its logs for years would have.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kova=$root/build/kova stations=60 heard=1000 lines=100000 rate=250000 repeat=3 other=0
while [ $# -gt 0 ]; do
    case $1 in
        --kova) kova=$2; shift 2 ;;
        --stations) stations=$2; shift 2 ;;
        --heard) heard=$2; shift 2 ;;
        --lines) lines=$2; shift 2 ;;
        --rate) rate=$2; shift 2 ;;
        --repeat) repeat=$2; shift 2 ;;
        --other-files) other=$2; shift 2 ;;
        *) echo "usage: $0 [--kova K] [--stations N] [--heard H] [--lines L] [--rate R] [--repeat R] [--other-files F]" >&2; exit 2 ;;
    esac
done
kova=$(readlink -f "$kova")
source "$root/scripts/measure-lib.sh"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kova-reception.XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$tmp"' EXIT

station=$tmp/station
make_station "$station"
for i in $(seq "$other"); do : >"$station/OLD$i.TXT"; done

# Positions (timed and untimed, some moving), objects and status texts from
# HEARD stations around the demo centre, RATE lines a second from LEAD
# seconds on (when the start-up and the first transmission are over);
# the first HEARD lines come from each station once.
lead=7
awk -v n="$lines" -v h="$heard" -v rate="$rate" -v lead="$lead" 'BEGIN {
    srand(1234)
    for (i = 0; i < n; i++) {
        s = i < h ? i : int(rand() * h)  # every station heard once first
        call = sprintf("N%d%s", s, substr("ABXYQKTR", s % 8 + 1, 1))
        if (s % 3) call = call "-" (1 + s % 15)
        call = substr(call, 1, 9)
        lat = 3830 + (s % 60) + rand() * 0.99
        lon = 7630 + int(s / 60) % 60 + rand() * 0.99
        k = i < h ? 0 : rand() * 100  # the first pass: positions
        t = lead + i / rate
        if (k < 50)      printf "%.6f %s>KOVA,WIDE:@2311%02d/%07.2fN/%08.2fW>%03d/%03d/Mobile %s\n", t, call, 10 + i % 50, lat, lon, i % 360, i % 90, call
        else if (k < 65) printf "%.6f %s>KOVA,WB3DIG*,WIDE:!%07.2fN/%08.2fW-Fixed %d\n", t, call, lat, lon, s
        else if (k < 75) printf "%.6f %s>KOVA:OBJ%-6d*231100/%07.2fN/%08.2fW'"'"'Object of %s\n", t, call, s % 50, lat, lon, call
        else             printf "%.6f %s>BEACON,WIDE:Status of %s number %d\n", t, call, call, i % 3
    }
}' >"$station/FEED.TXT"

# To just past the last line, so that idle seconds after the feed add
# no once-a-second work of their own.
secs=$(awk -v n="$lines" -v r="$rate" -v lead="$lead" 'BEGIN { printf "%.6f", lead + n / r + 0.05 }')
cat >"$tmp/run.kova" <<EOF
wait $secs
quit
EOF
: >"$station/EMPTY.TXT"
cat >"$tmp/empty.kova" <<EOF
wait $lead
quit
EOF

echo "kova: $kova"
echo "tables: --stations $stations; $heard stations heard; $lines lines at $rate a second; $other other files in the directory"
for r in $(seq "$repeat"); do
    rm -f "$station"/*.HST "$station"/*.LOG
    # rusage of the children: user, system and peak resident set; first the
    # start-up alone (no lines), then the run.
    python3 - "$kova" "$station" "$stations" "$tmp" "$lines" <<'EOF'
import resource, subprocess, sys
kova, station, stations, tmp, lines = sys.argv[1:6]
def run(feed, script):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    p = subprocess.run([kova, "--headless", "--dir", station, "--stations", stations,
                        "--com1", "sim:tnc:" + feed, "--script", script],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    u = resource.getrusage(resource.RUSAGE_CHILDREN)
    if p.returncode != 0: print("\n".join(p.stderr.splitlines()[:2]))
    return p.returncode, u.ru_utime + u.ru_stime - before.ru_utime - before.ru_stime, u.ru_maxrss
_, start, _ = run("EMPTY.TXT", tmp + "/empty.kova")
code, cpu, rss = run("FEED.TXT", tmp + "/run.kova")
n = int(lines)
print(f"run: exit {code}  cpu {cpu:.2f} s  {n / cpu:,.0f} lines/s  "
      f"without the start-up ({start:.2f} s) {n / max(cpu - start, 1e-9):,.0f} lines/s  "
      f"peak memory {rss / 1024:.1f} MB")
EOF
done
