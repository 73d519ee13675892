#!/usr/bin/env bash
# The windowed program fed by an internet server on the loopback address at
# a steady rate, under a private Xvfb, XMT off and LOG on: how far
# reception falls behind, how soon a key is answered, and how the presents
# are spaced.
#   scripts/measure-window.sh [--kova BUILD/kova] [--rate LINES_PER_S]
#       [--seconds S] [--settle S] [--keys N] [--heard H] [--stations N]
#       [--feed] [--repeat N]
# The server (scripts/measure-feed-server.py) sends RATE lines a second
# (default 10000) from H stations (default 1000) on a schedule: line k is
# due at T0 + k / RATE and its text says "seq k". The program runs on the
# demo station with --com1 net:127.0.0.1:PORT (with --feed: --com1 sim:tnc,
# the simulated TNC, and the server as --feed beside it); before the feed starts,
# Ctrl-X turns XMT off and the control panel (C) read back from the screen
# must show "| xmt " and "| LOG ". The present probe (scripts/present-probe.cpp) reads rows 2, 24
# and 25 back from every picture presented, as the window shows it, and
# logs each change with the time the present returned.
#   - lag: at each present that shows a new line on row 25, the time since
#     that line was due at the server; the largest over the measuring
#     window is how far reception fell behind; and how old the line on
#     row 25 was at its oldest, just before a present replaced it (the lag
#     plus the time between presents);
#   - keys: N keys typed through XTest by scripts/key-probe.cpp, about
#     every SECONDS/N, L and the space bar in turn: the LATEST list, then
#     the map again (each a whole new screen); for each the time from the
#     key to the first present whose row 2 shows the new screen (the list's
#     "LATEST" heading, the map's "Lat" read-out);
#   - presents a second and the longest gap between two, and the program's
#     CPU time (utime + stime of all threads) as a share of one core.
# Then the time from the feed's end to its last line on row 25: whether
# reception caught up.
set -euo pipefail
source "$(dirname "$0")/measure-lib.sh"
kova=$measure_root/build/kova
rate=10000
seconds=20
settle=5
keys=20
heard=1000
stations=
feed=
repeat=1
usage="usage: $0 [--kova BUILD/kova] [--rate N] [--seconds S] [--settle S] [--keys N] [--heard H] [--stations N] [--feed] [--repeat N]"
while [ $# -gt 0 ]; do
    case $1 in
    --kova) kova=$(readlink -f "$2"); shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    --heard) heard=$2; shift 2 ;;
    --stations) stations=$2; shift 2 ;;
    --feed) feed=1; shift ;;
    --repeat) repeat=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
done
[ -x "$kova" ] || { echo "measure-window: no program $kova" >&2; exit 1; }
for t in xdotool python3 sdl2-config; do
    command -v "$t" >/dev/null || { echo "measure-window: $t is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
measure_setup
g++ -O2 -o "$measure_tmp/key-probe" "$measure_root/scripts/key-probe.cpp" -lX11 -lXtst
server_pid=
stop_server() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && { wait "$server_pid" 2>/dev/null || :; }
    server_pid=
    return 0
}
trap 'stop_server; measure_cleanup' EXIT
fail() {
    echo "measure-window: $*" >&2
    sed 's/^/  kova: /' "$measure_tmp/program.log" >&2
    exit 1
}
# The newest text of ROW in the text log ("" for none yet).
row_text() { awk -v r="$2" '$2 == r { t = substr($0, length($1) + length($2) + 3) } END { print t }' "$1"; }

echo "kova: $kova"
echo "feed: $rate lines/s from $heard stations for $(( settle + seconds )) s${stations:+, --stations $stations}${feed:+, beside a TNC}"
for i in $(seq "$repeat"); do
    run=$measure_tmp/run-$i
    mkdir -p "$run"
    make_station "$run/station"
    python3 "$measure_root/scripts/measure-feed-server.py" --port-file "$run/port" --log "$run/server.log" \
        --rate "$rate" --seconds $(( settle + seconds )) --heard "$heard" --go "$run/go" &
    server_pid=$!
    for _ in $(seq 100); do [ -s "$run/port" ] && break; sleep 0.1; done
    [ -s "$run/port" ] || fail "the server did not start"
    export KOVA_PRESENT_ROWS=2,24,25 KOVA_PRESENT_TEXT_LOG=$run/text.log
    : >"$run/text.log"
    server=net:127.0.0.1:$(cat "$run/port")
    if [ -n "$feed" ]; then ports=(--com1 sim:tnc --feed "$server"); else ports=(--com1 "$server"); fi
    start_program "$kova" "$run/present.log" --dir "$run/station" "${ports[@]}" --com2 none \
        ${stations:+--stations "$stations"}
    win=$(timeout 20 xdotool search --sync --name '^KOVA$' | head -n1) || fail "no window"
    # XMT off, and the panel must say so.
    xdotool windowfocus --sync "$win"
    for _ in $(seq 100); do [[ $(row_text "$run/text.log" 24) == *"| XMT "* ]] && break; sleep 0.1; done
    xdotool key ctrl+x c
    for _ in $(seq 100); do [[ $(row_text "$run/text.log" 24) == *"| xmt "* ]] && break; sleep 0.1; done
    panel=$(row_text "$run/text.log" 24)
    [[ $panel == *"| xmt "* && $panel == *"| LOG "* ]] || fail "the panel does not show XMT off and LOG on: \"$panel\""
    for _ in $(seq 100); do grep -q '^login ' "$run/server.log" && break; sleep 0.1; done
    grep -q '^login ' "$run/server.log" || fail "the program did not log in to the server"
    touch "$run/go"
    for _ in $(seq 100); do grep -q '^t0 ' "$run/server.log" && break; sleep 0.05; done
    t0=$(awk '$1 == "t0" { print $2 }' "$run/server.log")
    # The measuring window: from the end of the settling to the end of the feed.
    now=$(date +%s%N)
    left=$(( t0 + settle * 1000000000 - now ))
    [ "$left" -gt 0 ] && sleep "$(awk -v n="$left" 'BEGIN { printf "%.3f", n / 1e9 }')"
    kill -0 "$run_pid" 2>/dev/null || fail "the program ended"
    c0=$(cpu_ticks "$run_pid")
    a=$(date +%s%N)
    "$measure_tmp/key-probe" "$win" l,space "$keys" $(( seconds * 800 / (keys + 1) )) "$run/keys.log"
    now=$(date +%s%N)
    left=$(( t0 + (settle + seconds) * 1000000000 - now ))
    [ "$left" -gt 0 ] && sleep "$(awk -v n="$left" 'BEGIN { printf "%.3f", n / 1e9 }')"
    b=$(date +%s%N)
    c1=$(cpu_ticks "$run_pid")
    # Catching up: the last line on row 25 within 30 s more.
    last=$(( rate * (settle + seconds) - 1 ))
    for _ in $(seq 300); do grep -q " 25 .*seq $last\$" "$run/text.log" && break; sleep 0.1; done
    stop_program
    stop_server
    python3 - "$run" "$a" "$b" "$rate" "$last" $(( c1 - c0 )) "$(getconf CLK_TCK)" <<'EOF'
import re, statistics, sys
run, a, b, rate, last, cpu, hz = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), \
    int(sys.argv[5]), int(sys.argv[6]), int(sys.argv[7])
server = dict(l.split(None, 1) for l in open(f"{run}/server.log") if " " in l)
t0 = int(server["t0"])
due = lambda k: t0 + k * 1e9 / rate
rows = []
for l in open(f"{run}/text.log"):
    f = l.rstrip("\n").split(" ", 2)
    if len(f) >= 2:
        rows.append((int(f[0]), int(f[1]), f[2] if len(f) > 2 else ""))
seq = re.compile(r"seq (\d+)$")

def ms(ns): return ns / 1e6

lags, oldest, shown = [], 0, None
for t, r, text in rows:
    # A line cut at the row's end would give a wrong number.
    m = seq.search(text) if r == 25 and len(text) < 79 else None
    if m and a <= t <= b:
        lags.append(t - due(int(m.group(1))))
        # Just before this present the row still showed the line before.
        if shown is not None:
            oldest = max(oldest, t - due(shown))
    if m:
        shown = int(m.group(1))
end = [t for t, r, text in rows if r == 25 and text.endswith(f"seq {last}")]
if lags:
    lags.sort()
    print(f"lag behind the server: max {ms(lags[-1]):.0f} ms, median {ms(statistics.median(lags)):.0f} ms, "
          f"99 % {ms(lags[int(0.99 * (len(lags) - 1))]):.0f} ms ({len(lags)} presents with a new line)")
    print(f"row 25 at its oldest, just before a present: {ms(oldest):.0f} ms behind")
else:
    print("lag behind the server: no line with its seq reached row 25 in the measuring window")
print("feed's last line on row 25: " +
      (f"{ms(end[0] - due(last)):.0f} ms after it was due" if end else "not within 30 s after the feed's end"))
print(f"server: {server.get('sent', '?').strip()} lines sent, at most {server.get('late', '?').strip()} ms late")

keys = [l.split() for l in open(f"{run}/keys.log") if l.strip()]
screen = [(t, text) for t, r, text in rows if r == 2]
answers, missed = [], 0
for k, name in keys:
    k = int(k)
    want = "LATEST" if name == "l" else " Lat "
    got = next((t for t, text in screen if t > k and want in text), None)
    if got is None:
        missed += 1
    else:
        answers.append(got - k)
if answers:
    answers.sort()
    print(f"key to its change on the screen: max {ms(answers[-1]):.0f} ms, median "
          f"{ms(statistics.median(answers)):.0f} ms ({len(answers)} keys" +
          (f", {missed} never answered)" if missed else ")"))
else:
    print(f"key to its change on the screen: none of {len(keys)} keys answered")

presents = [int(l.split()[1]) for l in open(f"{run}/present.log") if l.strip()]
presents = [t for t in presents if a <= t <= b]
gaps = [y - x for x, y in zip(presents, presents[1:])]
s = (b - a) / 1e9
print(f"presents {len(presents) / s:.1f}/s, longest gap {ms(max(gaps)) if gaps else 0:.1f} ms, "
      f"CPU {100 * cpu / hz / s:.0f} % over {s:.1f} s")
EOF
done
