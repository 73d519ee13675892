#!/usr/bin/env bash
# gpsd for real: gpsfake replays an NMEA log through a private gpsd, and the
# program, headless on the wall clock with --com2 gpsd:127.0.0.1:PORT and
# the instrument refresh period at 4 s, follows the log's positions in its
# own reports (posit period 20 s). A second run lets gpsfake end midway and
# starts it again with other positions: the program says the GPS port went
# away, connects again and follows the new ones; a third starts before its
# gpsd and connects when it comes. Checks wait with within.
# Usage: bash gpsd_realtime_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
for t in gpsfake gpsd python3 timeout; do
    command -v "$t" >/dev/null || [ -x "/usr/sbin/$t" ] ||
        { echo "gpsd test: $t is missing (scripts/install-deps.sh)"; exit 1; }
done
export PATH="$PATH:/usr/sbin"
tmp=$(mktemp -d)
pids=()
# gpsfake's gpsd is its child; both go with it.
stop() {
    local p=$1 c
    for c in $(pgrep -P "$p" 2>/dev/null); do kill "$c" 2>/dev/null; done
    kill "$p" 2>/dev/null
}
cleanup() { for p in "${pids[@]}"; do stop "$p"; done; wait 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
fail() { echo "gpsd test: $*"; for f in "$tmp"/*.out "$tmp"/gpsfake*.log; do [ -f "$f" ] && sed "s|^|  $(basename "$f") |" "$f"; done; exit 1; }

# An NMEA log: FIXES fixes (GGA, VTG, RMC) at LATITUDE (ddmm.mmmm) each.
nmea_log() {
    python3 - "$@" <<'PY'
import sys, time
out = open(sys.argv[1], "w", newline="")
t = int(time.time())
def line(body):
    x = 0
    for c in body: x ^= ord(c)
    out.write("$%s*%02X\r\n" % (body, x))
for arg in sys.argv[2:]:
    lat, n = arg.split(":")
    for _ in range(int(n)):
        tm = time.gmtime(t); t += 1
        hms = time.strftime("%H%M%S", tm) + ".00"
        pos = "%s,N,12219.0000,W" % lat
        line("GPGGA,%s,%s,1,08,0.9,45.0,M,-33.0,M,," % (hms, pos))
        line("GPVTG,090.0,T,,M,010.0,N,018.5,K,A")
        line("GPRMC,%s,A,%s,010.0,090.0,%s,,,A" % (hms, pos, time.strftime("%d%m%y", tm)))
PY
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# Waits until something listens on the TCP port, without connecting to it.
listening() {
    python3 - "$1" <<'PY'
import sys, time
want = "%04X" % int(sys.argv[1])
end = time.time() + 30
while time.time() < end:
    for f in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            for l in open(f).read().splitlines()[1:]:
                w = l.split()
                if w[1].endswith(":" + want) and w[3] == "0A": sys.exit(0)
        except OSError: pass
    time.sleep(0.1)
sys.exit(1)
PY
}
station() {
    mkdir -p "$tmp/$1"
    cp "$src/tests/scenarios/gps_sentences.files/MAPLIST.map" "$tmp/$1/"
    # The posit period at its least, 20 s; the refresh period is 4 s.
    sed '21s/.*/ 20 \r/' "$src/tests/scenarios/gps_sentences.files/CFIG308.KOV" >"$tmp/$1/CFIG308.KOV"
}
start=$(date +%s)

# ---- run 1: the own report follows the log
port=$(free_port)
nmea_log "$tmp/one.nmea" 4736.0000:40 4737.5000:200
gpsfake -q -1 -P "$port" -c 0.2 "$tmp/one.nmea" >"$tmp/gpsfake1.log" 2>&1 &
pids+=($!)
listening "$port" || fail "gpsfake's gpsd did not listen on $port"
station one
cat >"$tmp/one.kova" <<K
com1 sim:tnc
com2 gpsd:127.0.0.1:$port
within 30 expect 24 1 "| GPS "
within 60 expect-sent "/4736.00N/12219.00Wo090/010/"
within 90 expect-sent "/4737.50N/12219.00Wo090/010/"
quit
K
# Run 1 goes on while run 2 runs.
timeout 150 "$kova" --headless --realtime --dir "$tmp/one" --script "$tmp/one.kova" >"$tmp/one.out" 2>&1 &
one=$!
pids+=($one)

# ---- run 3 (beside the others): gpsd is not there yet when the program starts
port3=$(free_port)
nmea_log "$tmp/four.nmea" 4740.5000:300
station three
cat >"$tmp/three.kova" <<K
com1 sim:tnc
com2 gpsd:127.0.0.1:$port3
within 90 expect-sent "/4740.50N/12219.00Wo090/010/"
quit
K
timeout 150 "$kova" --headless --realtime --dir "$tmp/three" --script "$tmp/three.kova" >"$tmp/three.out" 2>&1 &
three=$!
pids+=($three)

# gpsd for run 3 once its program has found none there.
for _ in $(seq 900); do grep -aq "did not open" "$tmp/three.out" 2>/dev/null && break; sleep 0.1; done
grep -aq "did not open" "$tmp/three.out" || fail "run 3: the program did not say that gpsd was not there"
gpsfake -q -1 -P "$port3" -c 0.2 "$tmp/four.nmea" >"$tmp/gpsfake4.log" 2>&1 &
pids+=($!)

# ---- run 2: gpsfake ends midway and comes back
port=$(free_port)
nmea_log "$tmp/two.nmea" 4738.0000:40
nmea_log "$tmp/three.nmea" 4739.2500:300
gpsfake -q -1 -P "$port" -c 0.2 "$tmp/two.nmea" >"$tmp/gpsfake2.log" 2>&1 &
first=$!
pids+=($first)
listening "$port" || fail "gpsfake's gpsd did not listen on $port"
station two
cat >"$tmp/two.kova" <<K
com1 sim:tnc
com2 gpsd:127.0.0.1:$port
within 60 expect-sent "/4738.00N/12219.00Wo090/010/"
within 90 expect 25 1 "GPS port lost"
within 90 expect 25 1 "GPS port back"
within 90 expect-sent "/4739.25N/12219.00Wo090/010/"
quit
K
timeout 150 "$kova" --headless --realtime --dir "$tmp/two" --script "$tmp/two.kova" >"$tmp/two.out" 2>&1 &
prog=$!
pids+=($prog)
# The first log runs out after about 24 s of sentences; gpsfake and its
# gpsd then end, and a new one starts on the same port a little later.
for _ in $(seq 900); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "the first gpsfake did not end with its log"
sleep 2
gpsfake -q -1 -P "$port" -c 0.2 "$tmp/three.nmea" >"$tmp/gpsfake3.log" 2>&1 &
pids+=($!)
wait "$prog"
rc=$?
wait "$one"
rc1=$?
wait "$three"
rc3=$?
[ $rc3 -eq 0 ] || fail "run 3: the script failed ($rc3)"
[ $rc1 -eq 0 ] || fail "run 1: the script failed ($rc1)"
[ $rc -eq 0 ] || fail "run 2: the script failed ($rc)"
echo "gpsd test: passed in $(( $(date +%s) - start )) s"
