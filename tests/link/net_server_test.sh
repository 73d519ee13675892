#!/usr/bin/env bash
# The internet-server source end to end, against a small server of the
# test's own on loopback (tests/support/net_server.py), the program headless
# in real time:
#  1. net:HOST:PORT on COM1: the login line as the servers read it, the
#     stations of the server's lines on the map (q-constructs off the path,
#     bad lines dropped), nothing sent to the server without a passcode; the
#     server closes: row 25 says so with the growing delay, the program
#     connects and logs in again; the server falls silent: after 60 s the
#     program gives up on it and connects again.
#  2. A passcode from KOVA_PASSCODE: converse lines reach the server, and
#     the passcode is nowhere in what the program shows or writes.
#  3. --feed beside a TNC: the server's stations merged into reception.
#  4. A flood of 100 000 lines from 40 stations (with an over-long and a
#     binary line after every 1000th): the 40 stations are 40 LATEST
#     entries, and every text reaches the beacon log or, the last ones
#     still in the ALL list, the backup written at quit; nothing of the
#     dropped lines is stored.
# Usage: bash net_server_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
. "$src/tests/support/pty.sh"
need_tools "net server test" python3 timeout
start_scratch
case_name=
fail() {
    echo "net server test ($case_name): $*"
    [ -f "$tmp/out.txt" ] && sed 's/^/  kova: /' "$tmp/out.txt"
    [ -f "$tmp/server.log" ] && sed 's/^/  server: /' "$tmp/server.log"
    exit 1
}
# Twenty stations round the own position, each line as a server sends it.
for i in $(seq 1 20); do
    printf 'K1S%02d>BEACON,WIDE1-1,qAR,GATE%d:!39%02d.00N/077%02d.00W-Net station %d\n' "$i" "$i" "$i" "$i" "$i"
done >"$tmp/packets.txt"
printf 'K1BAD>BEACON:%0600d\n' 0 >>"$tmp/packets.txt"

start_server() {  # ARGS...
    rm -f "$tmp/port" "$tmp/server.log"
    python3 "$src/tests/support/net_server.py" --port-file "$tmp/port" --log "$tmp/server.log" \
        --packets "$tmp/packets.txt" "$@" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$tmp/port" ] && break; sleep 0.1; done
    [ -s "$tmp/port" ] || fail "the server did not start"
    port=$(cat "$tmp/port")
}
station() {
    rm -rf "$tmp/station"
    mkdir -p "$tmp/station"
    cp "$src/tests/scenarios/map_moved_station.files/"* "$tmp/station/"
}
run_kova() {  # SCRIPT ARGS...
    local script=$1
    shift
    timeout 240 "$kova" --headless --realtime --dir "$tmp/station" --script "$script" "$@" >"$tmp/out.txt" 2>&1
    local rc=$?
    [ $rc -eq 0 ] || fail "the script failed ($rc)"
}

# ---- 1: the server as COM1, receive-only
case_name=com1
start_server --close 1 --hold 8 --silent 2 --keepalive 1 --packets-once
station
cat >"$tmp/one.kova" <<K
within 60 expect-count POSITS 20
png $tmp/net.png
within 60 expect 25 1 "TNC port lost (end of stream).  Retrying: 1 s doubling to 60 s..."
within 60 expect 25 1 "TNC port back."
within 120 expect 25 1 "TNC port lost (nothing heard for 60 s)"
within 60 expect 25 1 "TNC port back."
quit
K
run_kova "$tmp/one.kova" --com1 "net:127.0.0.1:$port"
want="login: user N0CALL pass -1 vers KOVA 3.08 filter r/39/-77/100"
[ "$(grep -c "^[123] $want\$" "$tmp/server.log")" -eq 3 ] || fail "not three logins \"$want\""
grep -q ' heard: ' "$tmp/server.log" && fail "something was sent to the server without a passcode"
echo "net server test ($case_name): passed"

# ---- 2: with a passcode
case_name=passcode
start_server --keepalive 1
station
cat >"$tmp/two.kova" <<K
within 60 expect-count POSITS 20
key T
within 120 expect-file SERVER-HEARD
key Alt-C
key S
line
within 20 expect-file-line CFIG308.KOV 4 "-1 "
quit
K
KOVA_PASSCODE=24680 timeout 240 "$kova" --headless --realtime --dir "$tmp/station" --script "$tmp/two.kova" \
    --com1 "net:127.0.0.1:$port" >"$tmp/out.txt" 2>&1 &
kova_pid=$!
pids+=($kova_pid)
for _ in $(seq 1200); do grep -q ' heard: ' "$tmp/server.log" && break; sleep 0.1; done
touch "$tmp/station/SERVER-HEARD"
wait "$kova_pid" || fail "the script failed"
grep -q '^1 login: user N0CALL pass 24680 vers KOVA' "$tmp/server.log" || fail "no login with the passcode"
grep -q '^1 heard: N0CALL>' "$tmp/server.log" || fail "nothing reached the server with a passcode"
if grep -rqa 24680 "$tmp/station" "$tmp/out.txt"; then fail "the passcode shows in $(grep -rla 24680 "$tmp/station" "$tmp/out.txt")"; fi
echo "net server test ($case_name): passed"

# ---- 3: a feed beside the TNC
case_name=feed
start_server --keepalive 1
station
cat >"$tmp/three.kova" <<K
within 60 expect-count POSITS 20
expect-sent MON ON
quit
K
run_kova "$tmp/three.kova" --com1 sim:tnc --feed "net:127.0.0.1:$port"
grep -q '^1 login: user N0CALL pass -1 vers KOVA 3.08 filter r/39/-77/100$' "$tmp/server.log" || fail "the feed did not log in"
echo "net server test ($case_name): passed"

# ---- 4: a flood
case_name=flood
: >"$tmp/none.txt"
rm -f "$tmp/port" "$tmp/server.log"
python3 "$src/tests/support/net_server.py" --port-file "$tmp/port" --log "$tmp/server.log" \
    --packets "$tmp/none.txt" --flood 100000 --keepalive 5 &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/port" ] && break; sleep 0.1; done
port=$(cat "$tmp/port")
station
cat >"$tmp/four.kova" <<K
within 300 expect 25 1 "New:FL39>BEACON,WIDE2-1:flood 99999"
expect-count LATEST 40
key Q
key q
within 30 expect 23 2 "Enter file if other than (BACKUP.BK)? "
line
within 60 expect-file BACKUP.BK
wait 3
expect-exit 0
K
run_kova "$tmp/four.kova" --com1 "net:127.0.0.1:$port"
# The beacon log has what the ALL list let go; the backup the rest.
cat "$tmp/station"/BL*.LOG "$tmp/station/BACKUP.BK" | tr -d '\r' | grep -ao 'flood [0-9]*' | sort -u >"$tmp/logged.txt"
n=$(wc -l <"$tmp/logged.txt")
[ "$n" -eq 100000 ] || fail "$n of the 100000 texts reached the beacon log and the backup"
if grep -aq 'xxxxxxxxxx\|binary' "$tmp/station"/BL*.LOG "$tmp/station/BACKUP.BK"; then fail "a dropped line was stored"; fi
echo "net server test ($case_name): passed"
