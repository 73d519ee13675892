#!/usr/bin/env bash
# A scenario script in real time: the program headless on the wall clock
# with its TNC on a socat pseudo-terminal pair and a peer playing the TNC.
# The script waits for the peer's beacon with within, never a fixed wait.
# Usage: bash realtime_script_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
. "$src/tests/support/pty.sh"
need_tools "realtime test" socat python3 timeout
start_scratch
fail() { echo "realtime test: $*"; [ -f "$tmp/peer.log" ] && sed 's/^/  peer /' "$tmp/peer.log"; exit 1; }

mkdir -p "$tmp/station"
cp "$src/tests/scenarios/link_bcns.files/CFIG308.KOV" "$src/tests/scenarios/link_bcns.files/MAPLIST.map" "$tmp/station/"
start_socat
python3 "$src/tests/support/peer_tnc.py" --pty "$tmp/b" --log "$tmp/peer.log" \
    --say 'K1OK>BEACON,RELAY*:Hello in real time' &
pids+=($!)

cat >"$tmp/s.kova" <<K
com1 $tmp/a
within 60 expect 24 1 "Bcn:K1OK"
within 10 expect-file CFIG308.KOV
quit
K
start=$(date +%s)
timeout 120 "$kova" --headless --realtime --dir "$tmp/station" --script "$tmp/s.kova" >"$tmp/out.txt" 2>&1
rc=$?
[ $rc -eq 0 ] || { cat "$tmp/out.txt"; fail "the script failed ($rc)"; }
grep -q "^1: MON ON" "$tmp/peer.log" || fail "the initialization did not reach the peer"
# A clock line makes no sense on the wall clock.
printf 'clock 01-15-2026 12:00:00\nwait 1\n' >"$tmp/c.kova"
timeout 60 "$kova" --headless --realtime --dir "$tmp/station" --script "$tmp/c.kova" >"$tmp/c.txt" 2>&1
[ $? -eq 2 ] || { cat "$tmp/c.txt"; fail "a clock line in real time was not refused"; }
echo "realtime test: passed in $(( $(date +%s) - start )) s"
