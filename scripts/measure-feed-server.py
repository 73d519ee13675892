#!/usr/bin/env python3
"""An internet server of the network on the loopback address, for
scripts/measure-window.sh: a steady feed on a schedule of its own.

    measure-feed-server.py --port-file FILE --log FILE --rate LINES_PER_S
                           --seconds S [--heard H] [--go FILE]

It takes one connection, reads the login line, answers with a banner and a
logresp line, waits for FILE to exist (when --go names one), then sends RATE lines a second for S seconds from H stations
(positions that creep, one line in ten a status text). Line k is due at
T0 + k / RATE; its text carries "seq k", so that whoever sees the line
knows when it was due. The lines go out in small batches as they fall due;
a batch the client does not take blocks the sending, and then the lines
after it fall behind their schedule, as they would behind a slow client.
After the feed it keeps the connection open with keepalives.

The log gets "t0 NANOSECONDS", "rate RATE", then at the end "sent N" and
"late MS": the most any batch was sent after its first line fell due.
"""
import argparse, os, socket, time

ap = argparse.ArgumentParser()
ap.add_argument("--port-file", required=True)
ap.add_argument("--log", required=True)
ap.add_argument("--rate", type=float, required=True)
ap.add_argument("--seconds", type=float, required=True)
ap.add_argument("--heard", type=int, default=1000)
ap.add_argument("--go")
a = ap.parse_args()

srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0))
srv.listen(1)
with open(a.port_file + ".new", "w") as f:
    f.write(str(srv.getsockname()[1]))
os.rename(a.port_file + ".new", a.port_file)

log = open(a.log, "a", buffering=1)
conn, _ = srv.accept()
conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
login = b""
while not login.endswith(b"\n"):
    b = conn.recv(1)
    if not b:
        raise SystemExit("the client went before its login")
    login += b
log.write("login " + login.decode(errors="replace").rstrip() + "\n")
call = login.split()[1].decode() if len(login.split()) > 1 else "?"
conn.sendall(b"# kova measure server\r\n" + f"# logresp {call} unverified, server MEASURE\r\n".encode())
while a.go and not os.path.exists(a.go):
    time.sleep(0.05)


def line(k):
    s = k % a.heard
    call = f"K{s:03d}PF" if s < 1000 else f"K{s}P"
    if k % 10 == 0:
        return f"{call}>KOVA,WIDE*,qAR,T2TEST:@231200/Status seq {k}\r\n"
    lat = 3830 + (s % 40) * 0.9 + (k % 97) * 0.001
    lon = 7630 + (s // 40 % 40) * 1.1 + (k % 89) * 0.001
    return f"{call}>KOVA,WB3DIG*,WIDE,qAR,T2TEST:@231200/{lat:07.2f}N/{lon:08.2f}W>090/010/seq {k}\r\n"


total = int(a.rate * a.seconds)
t0 = time.time_ns()
log.write(f"t0 {t0}\nrate {a.rate:g}\n")
sent = 0
late = 0
while sent < total:
    now = time.time_ns()
    due = min(total, int((now - t0) * a.rate / 1e9) + 1)
    if due > sent:
        # The first line of the batch fell due at t0 + sent / rate.
        late = max(late, now - (t0 + sent * 1e9 / a.rate))
        conn.sendall("".join(line(k) for k in range(sent, due)).encode())
        sent = due
    else:
        time.sleep(max(0.0, min(0.002, (t0 + sent * 1e9 / a.rate - now) / 1e9)))
log.write(f"sent {sent}\nlate {late / 1e6:.1f}\n")
try:
    while True:
        time.sleep(5)
        conn.sendall(b"# keepalive\r\n")
except OSError:
    pass
