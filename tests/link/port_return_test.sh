#!/usr/bin/env bash
# A pulled cable and a TCP peer that goes away, with the program headless in
# real time: the reader notices at once, row 25 says "TNC port lost ...", the
# port is reopened by the platform every few seconds, and when it is back
# row 25 says so, the TNC initialization goes out again and packets are
# taken; the TNC-present setting is untouched (Alt-C saves it as before).
# Case 1 kills the socat of a pty pair and starts it again; case 2 kills a
# TCP peer and listens again on the same port. Cases 3 and 4 start the
# program before the pty pair or the TCP listener exists: the port is named
# as not open, the panel shows the TNC down, and when the device appears
# the port is back, the initialization goes out and packets are taken. Every wait is a within with
# a deadline, or a file the script writes when it got there.
# Usage: bash port_return_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
. "$src/tests/support/pty.sh"
need_tools "port return test" socat python3 timeout
start_scratch
case_name=
fail() {
    echo "port return test ($case_name): $*"
    [ -f "$tmp/out.txt" ] && sed 's/^/  kova: /' "$tmp/out.txt"
    [ -f "$tmp/peer.log" ] && sed 's/^/  peer /' "$tmp/peer.log"
    exit 1
}
# Waits for a file the script writes with dump; fails after the deadline.
await() {
    for _ in $(seq 1200); do [ -s "$1" ] && return 0; kill -0 "$kova_pid" 2>/dev/null || break; sleep 0.1; done
    fail "the program never got to $(basename "$1")"
}
start_peer() {  # GEN ARGS...
    local gen=$1
    shift
    python3 "$src/tests/support/peer_tnc.py" "$@" --gen "$gen" --log "$tmp/peer.log" \
        --say 'K{n}OK>BEACON,RELAY*:hello from connection {n}' &
    peer_pid=$!
    pids+=($peer_pid)
}
write_script() {  # DEVICE
    cat >"$tmp/s.kova" <<K
com1 $1
within 60 expect 24 1 "Bcn:K1OK"
dump $tmp/step1.txt
within 30 expect 25 1 "TNC port lost"
dump $tmp/step2.txt
within 60 expect 25 1 "TNC port back"
within 60 expect 24 1 "Bcn:K2OK"
key Alt-C
key S
line
within 20 expect-file-line CFIG308.KOV 4 "-1 "
quit
K
}
run_kova() {
    rm -rf "$tmp/station" "$tmp"/step*.txt
    mkdir -p "$tmp/station"
    cp "$src/tests/scenarios/link_bcns.files/CFIG308.KOV" "$src/tests/scenarios/link_bcns.files/MAPLIST.map" "$tmp/station/"
    timeout 240 "$kova" --headless --realtime --dir "$tmp/station" --script "$tmp/s.kova" >"$tmp/out.txt" 2>&1 &
    kova_pid=$!
    pids+=($kova_pid)
}
finish() {  # [GENERATIONS]: the peers that must have heard the initialization
    wait "$kova_pid"
    local rc=$?
    [ $rc -eq 0 ] || fail "the script failed ($rc)"
    for g in ${1:-1 2}; do
        grep -q "^$g: MON ON" "$tmp/peer.log" || fail "the initialization did not reach peer $g"
    done
    echo "port return test ($case_name): passed"
}
# For a device that is not there when the program starts.
write_late_script() {  # DEVICE
    cat >"$tmp/s.kova" <<K
com1 $1
within 30 expect 25 1 "TNC port COM1: did not open"
within 10 expect 24 1 "| tnc | xmt "
dump $tmp/step1.txt
within 60 expect 25 1 "TNC port back"
within 60 expect 24 1 "Bcn:K1OK"
key Alt-C
key S
line
within 20 expect-file-line CFIG308.KOV 4 "-1 "
quit
K
}

# ---- 1: a pty pair whose socat is killed and started again
case_name=pty
start_socat
start_peer 1 --pty "$tmp/b"
write_script "$tmp/a"
run_kova
await "$tmp/step1.txt"
kill "$peer_pid" "$socat_pid"
wait "$socat_pid" 2>/dev/null
await "$tmp/step2.txt"
start_socat
start_peer 2 --pty "$tmp/b"
finish
kill "$socat_pid" "$peer_pid" 2>/dev/null

# ---- 2: a TCP peer that goes away and listens again
case_name=tcp
rm -f "$tmp/peer.log"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
start_peer 1 --listen "$port"
for _ in $(seq 100); do grep -q "listening" "$tmp/peer.log" 2>/dev/null && break; sleep 0.1; done
write_script "tcp:127.0.0.1:$port"
run_kova
await "$tmp/step1.txt"
kill "$peer_pid"
await "$tmp/step2.txt"
start_peer 2 --listen "$port"
finish
kill "$peer_pid" 2>/dev/null

# ---- 3: a pty pair that does not exist yet when the program starts
case_name="pty late"
rm -f "$tmp/peer.log" "$tmp/a" "$tmp/b"
write_late_script "$tmp/a"
run_kova
await "$tmp/step1.txt"
grep -q "the TNC port COM1: did not open: " "$tmp/out.txt" || fail "the missing port was not named on stderr"
start_socat
start_peer 1 --pty "$tmp/b"
finish 1
kill "$socat_pid" "$peer_pid" 2>/dev/null

# ---- 4: a TCP server that is not listening yet when the program starts
case_name="tcp late"
rm -f "$tmp/peer.log"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
write_late_script "tcp:127.0.0.1:$port"
run_kova
await "$tmp/step1.txt"
grep -q "the TNC port COM1: did not open: " "$tmp/out.txt" || fail "the missing port was not named on stderr"
start_peer 1 --listen "$port"
finish 1
