#!/usr/bin/env bash
# The program in its window under Xvfb with its TNC on a real serial line:
# a socat pseudo-terminal pair, and a small peer playing the TNC at the far
# end. The peer checks the initialization sequence and the queries, sends a
# beacon and a connect; the test then leaves talk mode with Escape in the
# window, and the peer checks that the TNC was put back.
# Usage: bash window_tnc_test.sh BUILD/kova SOURCE_DIR
set -u
. "$(dirname "$(readlink -f "$0")")/../support/window.sh"

if [ "${1:-}" != "--inner" ]; then
    kova=$(readlink -f "$1")
    src=$(readlink -f "$2")
    need_tools "window tnc test" xvfb-run xdotool socat python3 timeout
    under_xvfb 120 "$kova" "$src"
fi

kova=$2
src=$3
tmp=$4
pids=()
fail() {
    echo "window tnc test: $*"
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    [ -f "$tmp/peer.log" ] && sed 's/^/  peer: /' "$tmp/peer.log"
    exit 1
}

mkdir -p "$tmp/station"
cp "$src/tests/scenarios/link_bcns.files/CFIG308.KOV" "$src/tests/scenarios/link_bcns.files/MAPLIST.map" "$tmp/station/"

socat pty,raw,echo=0,link="$tmp/a" pty,raw,echo=0,link="$tmp/b" 2>"$tmp/socat.log" &
pids+=($!)
for _ in $(seq 50); do [ -e "$tmp/a" ] && [ -e "$tmp/b" ] && break; sleep 0.1; done
[ -e "$tmp/b" ] || fail "socat made no pty pair"

# The TNC: "cmd:" after Ctrl-C and after each command, converse mode after
# "conv", "CONV" or "K". Its log says what it saw; it ends with 0 when every
# check held.
cat >"$tmp/peer.py" <<'PY'
import os, sys, time, termios, tty, select
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd, termios.TCSANOW)
log = open(sys.argv[2], "w", buffering=1)
log.write("ready\n")
lines, line, converse = [], b"", False
def say(s): os.write(fd, s.encode())
def expect(pred, what, limit=20):
    end = time.time() + limit
    global line, converse
    while time.time() < end:
        if pred(): return
        r, _, _ = select.select([fd], [], [], 0.1)
        if not r: continue
        for c in os.read(fd, 512):
            if c == 3:
                line = b""; converse = False; lines.append("^C"); say("\r\ncmd:")
            elif c == 13:
                text = line.decode("latin-1"); line = b""; lines.append(text); log.write(repr(text) + "\n")
                if not converse:
                    if text in ("conv", "CONV", "K"): converse = True
                    else: say("cmd:")
            else:
                line += bytes([c])
    log.write("FAILED: " + what + "\n"); sys.exit(1)
init = ["^C", "", "Echo off", "FLow off", "MCOM off", "PACLen 128", "MSTamp off", "SCR 0", "ACRD 0", "HEA off",
        "UN KOVA via RELAY", "DIGi on", "LFadd off", "ALFP off", "AUTOLF off", "ALFD off", "B E 0", "MON ON",
        "MYA RELAY", "conv"]
expect(lambda: len(lines) >= len(init), "the initialization")
if lines[:len(init)] != init: log.write("FAILED: sequence %r\n" % lines[:len(init)]); sys.exit(1)
expect(lambda: lines.count("?KOVA?") >= 2, "two queries")
time.sleep(0.5)
say("W1AW>BEACON,RELAY*:Beacon over a real line\r\n")
time.sleep(1)
say("*** CONNECTED to K1ABC\r\n")
expect(lambda: "BK off" in lines, "talk-mode setup")
expect(lambda: lines[-1] == "K", "back to the connected station")
open(sys.argv[3], "w").write("talking\n")
expect(lambda: "CONV" in lines, "the TNC put back after Escape", 40)
tail = lines[lines.index("BK off"):]
for want in ["Echo OFF", "FLOW off", "D", "CONV"]:
    if want not in tail: log.write("FAILED: no %s after talk mode\n" % want); sys.exit(1)
log.write("ok\n")
PY
python3 "$tmp/peer.py" "$tmp/b" "$tmp/peer.log" "$tmp/talking" &
peer=$!
pids+=($peer)
for _ in $(seq 50); do grep -q ready "$tmp/peer.log" 2>/dev/null && break; sleep 0.1; done

"$kova" --dir "$tmp/station" --com1 "$tmp/a" --com2 none >"$tmp/kova.log" 2>&1 &
kpid=$!
pids+=($kpid)
id=$(kova_window)
[ -n "$id" ] || fail "no window named KOVA appeared ($(cat "$tmp/kova.log"))"

for _ in $(seq 150); do [ -e "$tmp/talking" ] && break; kill -0 "$peer" 2>/dev/null || break; sleep 0.2; done
[ -e "$tmp/talking" ] || fail "the program did not enter talk mode"
sleep 0.5
xdotool key --window "$id" Escape
wait "$peer"
rc=$?
[ "$rc" -eq 0 ] || fail "the peer's checks failed"

kill -TERM "$kpid" 2>/dev/null
await_exit "$kpid" || fail "still running 10 s after being told to end"
for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
echo "window tnc test: ok"
