#!/usr/bin/env bash
# A TCP peer that stops answering without closing (a machine switched off,
# a cable pulled somewhere on the way) is noticed within about a minute and
# the port is reopened. The test runs in a network namespace of its own
# (unshare -rn) with a TNC of its own on the loopback address there, and
# takes that loopback down under the open connection: from then on nothing
# answers, and nothing closes. The program, headless in real time, says
# "TNC port lost (Connection timed out)" on row 25; with the loopback up
# again and a TNC listening, it says "TNC port back" and initializes the TNC.
# Usage: bash tcp_keepalive_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
if [ "${3:-}" != --inside ]; then
    command -v unshare >/dev/null && command -v ip >/dev/null || { echo "tcp keepalive test: unshare or ip missing"; exit 1; }
    if ! unshare -rn true 2>/dev/null; then
        # Some machines allow no user namespaces: nothing can drop packets here.
        echo "tcp keepalive test: no user namespaces on this machine; not run"
        exit 0
    fi
    exec unshare -rn bash "$0" "$1" "$2" --inside
fi
. "$src/tests/support/pty.sh"
need_tools "tcp keepalive test" python3 timeout
start_scratch
fail() {
    echo "tcp keepalive test: $*"
    [ -f "$tmp/out.txt" ] && sed 's/^/  kova: /' "$tmp/out.txt"
    [ -f "$tmp/peer.log" ] && sed 's/^/  peer /' "$tmp/peer.log"
    exit 1
}
ip link set lo up || fail "cannot bring up the namespace's loopback"
port=18001  # the namespace is the test's alone
start_peer() {  # GEN
    python3 "$src/tests/support/peer_tnc.py" --listen "$port" --gen "$1" --log "$tmp/peer.log" \
        --say "K${1}OK>BEACON,RELAY*:hello from connection $1" &
    peer_pid=$!
    pids+=($peer_pid)
    for _ in $(seq 100); do grep -q "^$1: listening" "$tmp/peer.log" 2>/dev/null && return; sleep 0.1; done
    fail "the TNC did not listen"
}
await() {
    for _ in $(seq 1800); do [ -s "$1" ] && return 0; kill -0 "$kova_pid" 2>/dev/null || break; sleep 0.1; done
    fail "the program never got to $(basename "$1")"
}
mkdir -p "$tmp/station"
cp "$src/tests/scenarios/link_bcns.files/CFIG308.KOV" "$src/tests/scenarios/link_bcns.files/MAPLIST.map" "$tmp/station/"
cat >"$tmp/s.kova" <<K
within 60 expect 24 1 "Bcn:K1OK"
dump $tmp/step1.txt
within 150 expect 25 1 "TNC port lost (Connection timed out)"
dump $tmp/step2.txt
within 90 expect 25 1 "TNC port back"
within 60 expect 24 1 "Bcn:K2OK"
quit
K
start_peer 1
timeout 400 "$kova" --headless --realtime --dir "$tmp/station" --script "$tmp/s.kova" --com1 "tcp:127.0.0.1:$port" \
    >"$tmp/out.txt" 2>&1 &
kova_pid=$!
pids+=($kova_pid)
await "$tmp/step1.txt"
# Nothing answers from now on, and nothing is closed.
ip link set lo down
t0=$(date +%s)
await "$tmp/step2.txt"
echo "tcp keepalive test: the silent peer was noticed after $(( $(date +%s) - t0 )) s"
kill "$peer_pid" 2>/dev/null
ip link set lo up
start_peer 2
wait "$kova_pid" || fail "the script failed"
grep -q "^2: MON ON" "$tmp/peer.log" || fail "the TNC was not initialized again"
echo "tcp keepalive test: passed"
