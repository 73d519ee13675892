#!/usr/bin/env bash
# The whole program on a KISS TNC: kova headless in real time with
# "com1 kiss:tcp:127.0.0.1:PORT" and direwolf as the radio modem, fed
# gen_packets audio on its standard input. The script sees the packets come
# in (a third-party packet under its own station, an untimed moving car
# drawn where it reported); KOVA's queries, beacon, position, objects and a message must show in
# direwolf's log of frames sent; the TNC port goes away when direwolf ends
# and comes back when it starts again on the same port; the path change and
# a line from talk mode go out on the new connection. Nothing here waits a fixed time: the shell polls
# files with deadlines, the script uses within.
# Usage: bash direwolf_realtime_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
for t in direwolf gen_packets timeout; do
    command -v "$t" >/dev/null || { echo "direwolf test: $t is missing (scripts/install-deps.sh)"; exit 1; }
done
tmp=$(mktemp -d)
dw_pid=
kova_pid=
cleanup() {
    exec 7>&- 2>/dev/null
    [ -n "$dw_pid" ] && kill "$dw_pid" 2>/dev/null
    [ -n "$kova_pid" ] && kill "$kova_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "direwolf test: $*"
    for f in "$tmp"/dw*.log "$tmp/out.txt"; do [ -f "$f" ] && sed "s|^|  $(basename "$f") |" "$f"; done
    exit 1
}
# until SECONDS COMMAND...: polls the command every 0.1 s until it holds.
until_ok() {
    local limit=$(( $1 * 10 )); shift
    for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
    "$@"
}

# direwolf on PORT, its input the fifo held open on descriptor 7; log dwN.log.
runs=0
start_direwolf() {
    runs=$((runs + 1))
    log="$tmp/dw$runs.log"
    rm -f "$tmp/audio"
    mkfifo "$tmp/audio"
    printf 'ADEVICE stdin null\nARATE 44100\nCHANNEL 0\nMYCALL N0TST\nKISSPORT %s\nAGWPORT 0\n' "$port" >"$tmp/dw.conf"
    direwolf -c "$tmp/dw.conf" -t 0 -q d <"$tmp/audio" >"$log" 2>&1 &
    dw_pid=$!
    exec 7>"$tmp/audio"
    until_ok 30 grep -q -e "Ready to accept KISS TCP client application 0 on port $port " -e "Bind failed" "$log"
    grep -q "Ready to accept KISS TCP client application 0 on port $port " "$log"
}
stop_direwolf() {
    exec 7>&-            # the end of its input ends it
    until_ok 10 bash -c "! kill -0 $dw_pid 2>/dev/null" || kill -9 "$dw_pid" 2>/dev/null
    wait "$dw_pid" 2>/dev/null
    dw_pid=
}

# A free port in the range direwolf takes (it refuses ports above 49151).
port=
for _ in 1 2 3 4 5; do
    port=$(( 20000 + RANDOM % 29000 ))
    start_direwolf && break
    stop_direwolf
    port=
done
[ -n "$port" ] || fail "direwolf did not start"

# The packets' audio: one packet a file, no line end at its end.
lines=(
    'N1ABC>KOVA,RELAY*,WIDE:@011230/4012.34N/10530.12W>/045/030/Mobile'
    "N0ABC-7>KOVA,WIDE*:DOG      *011230/4012.34N/10530.12W'Lost dog"
    'K2DEF>BEACON:Net tonight at 8 on the club repeater'
    # A gateway passes on M0XYZ's position: it is M0XYZ's, the gateway gets nothing.
    'G9IIA>APZ001,WIDE2-1:}M0XYZ>APZ001,TCPIP,G9IIA*:!4013.00N/10529.00W-Via gateway'
    # A moving car without a time beside the own station: dead-reckoned from
    # when it was heard, so it is drawn near where it reported, its call on
    # the map (as two days old it was four window ranges east, off it).
    'N2CAR>APZ001:!4736.00N/12220.00W>090/030/Moving car'
)
head -c 44100 /dev/zero >"$tmp/all.raw"
i=0
for l in "${lines[@]}"; do
    printf '%s' "$l" >"$tmp/p$i.txt"
    gen_packets -r 44100 -o "$tmp/p$i.wav" "$tmp/p$i.txt" >/dev/null 2>&1 || fail "gen_packets failed"
    tail -c +45 "$tmp/p$i.wav" >>"$tmp/all.raw"
    head -c 44100 /dev/zero >>"$tmp/all.raw"
    i=$((i + 1))
done

mkdir -p "$tmp/station"
cp "$src/tests/scenarios/link_bcns.files/CFIG308.KOV" "$src/tests/scenarios/link_bcns.files/MAPLIST.map" "$tmp/station/"
cat >"$tmp/s.kova" <<K
com1 kiss:tcp:127.0.0.1:$port
within 60 expect 24 1 "| TNC |"
dump ready.txt
within 60 expect 24 1 "Bcn:N2CAR"
within 10 expect-count POSITS 4
within 10 expect-count LATEST 5
dump map.txt
# NETCON hands the heard entries to this station: they go out as objects.
key Ctrl-N
key c
within 30 expect 1 60 " ToGo:B"
key Ctrl-N
key c
key S
line K1XYZ
line Are you on tonight?
dump heard.txt
within 60 expect 25 1 "TNC port lost"
dump lost.txt
within 60 expect 25 1 "TNC port back"
key Ctrl-V
within 10 expect 21 1 "Your current path is via RELAY"
line RELAY,WIDE
within 10 expect 24 1 "| TNC | XMT | UP | DR | LOG | DF | BCNS | cw | VHF | RELAY,WIDE"
key Ctrl-T
key T
line K
line Hello from talk mode
key Esc
within 10 expect 23 1 "Enter next KOVA command..."
quit
K
timeout 300 "$kova" --headless --realtime --dir "$tmp/station" --script "$tmp/s.kova" >"$tmp/out.txt" 2>&1 &
kova_pid=$!

until_ok 60 grep -q "Attached to KISS TCP client application 0" "$tmp/dw1.log" || fail "kova did not connect"
# Start-up drops what the TNC said before the main loop: the audio after it.
until_ok 90 test -f "$tmp/station/ready.txt" || fail "kova did not get to its main loop"
cat "$tmp/all.raw" >&7
until_ok 90 test -f "$tmp/station/heard.txt" || fail "the packets were not seen"
# The map's rows, without the text rows below it that show the lines heard.
head -n 23 "$tmp/station/map.txt" >"$tmp/map_rows.txt"
grep -q "N2CAR" "$tmp/map_rows.txt" || fail "the untimed car is not drawn where it reported: $(cat "$tmp/station/map.txt")"
grep -q "G9IIA" "$tmp/map_rows.txt" && fail "the gateway got an entry"
# What KOVA sends, as direwolf sent it on the air: the two start-up queries
# (held until the first command exchange set MYCALL), the beacon, the own
# position, the heard stations as objects, the message.
sent_ok() {
    local log=$1; shift
    for want in "$@"; do grep -qF -- "$want" "$log" || return 1; done
}
on_air=(
    '[0L] W1ABC>KOVA,RELAY:?KOVA?'
    '/KOVA 3.08 on line.'
    '/4736.37N/12219.93W>Home'
    "[0L] W1ABC>KOVA,RELAY:DOG      *011230/4012.34N/10530.12W'Lost dog"
    '[0L] W1ABC>KOVA,RELAY:N1ABC    *011230/4012.34N/10530.12W>/045/030/Mobile'
    '[0L] W1ABC>KOVA,RELAY:M0XYZ    *******/4013.00N/10529.00W-Via gateway'
    '[0L] W1ABC>KOVA,RELAY:N2CAR    *******/4736.00N/12220.00W>090/030/Moving car'
    '[0L] W1ABC>KOVA,RELAY:K1XYZ    :Are you on tonight?{1'
)
until_ok 60 sent_ok "$tmp/dw1.log" "${on_air[@]}" || fail "not everything went out: ${on_air[*]}"
[ "$(grep -c '^\[0L\] W1ABC>KOVA,RELAY:?KOVA?$' "$tmp/dw1.log")" -eq 2 ] || fail "not two queries"
stop_direwolf
until_ok 60 test -f "$tmp/station/lost.txt" || fail "the loss was not seen"
start_direwolf || fail "direwolf did not start again on port $port"
wait "$kova_pid"
rc=$?
kova_pid=
[ $rc -eq 0 ] || fail "the script failed ($rc)"
# The new path and the talk-mode line, on the new connection.
until_ok 20 grep -q "^\[0L\] W1ABC>KOVA,RELAY,WIDE:Hello from talk mode" "$tmp/dw2.log" || fail "the talk-mode line was not sent"
# None of the commands ever went on the air.
if grep -hE '^\[0L\] [^:]*:(MYCALL|UN|UNPROTO|conv|CONV|Echo|FLOW|BK|D|K|B|BT)( |$)' "$tmp"/dw*.log; then
    fail "a command went out as a packet"
fi
echo "direwolf test: passed"
