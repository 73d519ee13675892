#!/usr/bin/env bash
# Headless reception at a feed's rate, as a user's run does it: the demo
# station, the program on its virtual clock, a simulated TNC playing a
# traffic file of LINES monitor lines (1000 a second of virtual time) from
# HEARD distinct stations, the tables sized by --stations. Prints lines per
# second of CPU time (user + system of the whole run, start-up included)
# and the peak resident memory (VmHWM, from the kernel's rusage).
#
# Usage: scripts/measure-reception.sh [--kova BUILD/kova] [--stations N]
#            [--heard H] [--lines L] [--repeat R] [--other-files F]
# --other-files puts F other files into the station directory first, as a
# station that has kept its logs for years would have.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kova=$root/build/kova stations=60 heard=1000 lines=100000 repeat=3 other=0
while [ $# -gt 0 ]; do
    case $1 in
        --kova) kova=$2; shift 2 ;;
        --stations) stations=$2; shift 2 ;;
        --heard) heard=$2; shift 2 ;;
        --lines) lines=$2; shift 2 ;;
        --repeat) repeat=$2; shift 2 ;;
        --other-files) other=$2; shift 2 ;;
        *) echo "usage: $0 [--kova K] [--stations N] [--heard H] [--lines L] [--repeat R] [--other-files F]" >&2; exit 2 ;;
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
# HEARD stations around the demo centre, 1000 lines a second; the first
# HEARD lines come from each station once.
awk -v n="$lines" -v h="$heard" 'BEGIN {
    srand(1234)
    for (i = 0; i < n; i++) {
        s = i < h ? i : int(rand() * h)  # every station heard once first
        call = sprintf("N%d%s", s, substr("ABXYQKTR", s % 8 + 1, 1))
        if (s % 3) call = call "-" (1 + s % 15)
        call = substr(call, 1, 9)
        lat = 3830 + (s % 60) + rand() * 0.99
        lon = 7630 + int(s / 60) % 60 + rand() * 0.99
        k = i < h ? 0 : rand() * 100  # the first pass: positions
        t = i / 1000
        if (k < 50)      printf "%.3f %s>KOVA,WIDE:@2311%02d/%07.2fN/%08.2fW>%03d/%03d/Mobile %s\n", t, call, 10 + i % 50, lat, lon, i % 360, i % 90, call
        else if (k < 65) printf "%.3f %s>KOVA,WB3DIG*,WIDE:!%07.2fN/%08.2fW-Fixed %d\n", t, call, lat, lon, s
        else if (k < 75) printf "%.3f %s>KOVA:OBJ%-6d*231100/%07.2fN/%08.2fW'"'"'Object of %s\n", t, call, s % 50, lat, lon, call
        else             printf "%.3f %s>BEACON,WIDE:Status of %s number %d\n", t, call, call, i % 3
    }
}' >"$station/FEED.TXT"

secs=$(( lines / 1000 + 5 ))
cat >"$tmp/run.kova" <<EOF
wait $secs
quit
EOF

echo "kova: $kova"
echo "tables: --stations $stations; $heard stations heard; $lines lines; $other other files in the directory"
for r in $(seq "$repeat"); do
    rm -f "$station"/*.HST "$station"/*.LOG
    # rusage of the child: user, system and peak resident set.
    python3 - "$kova" "$station" "$stations" "$tmp/run.kova" "$lines" <<'EOF'
import resource, subprocess, sys
kova, station, stations, script, lines = sys.argv[1:6]
p = subprocess.run([kova, "--headless", "--dir", station, "--stations", stations,
                    "--com1", "sim:tnc:FEED.TXT", "--script", script],
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
u = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = u.ru_utime + u.ru_stime
print(f"run: exit {p.returncode}  cpu {cpu:.2f} s  {int(lines) / cpu:,.0f} lines/s  peak memory {u.ru_maxrss / 1024:.1f} MB")
if p.returncode != 0: print("\n".join(p.stderr.splitlines()[:2]))
EOF
done
