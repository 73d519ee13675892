#!/usr/bin/env python3
"""A small internet server of the network, for the tests: loopback only.

    net_server.py --port-file FILE --log FILE [--packets FILE] [--flood N]
                  [--close CONN]... [--silent CONN]... [--keepalive SECONDS]
                  [--hold SECONDS] [--packets-once]

It listens on 127.0.0.1 (a free port, written to --port-file) and takes one
connection after another, numbered from 1. On each it reads the login line
and logs it ("N login: LINE"), answers with a banner and a logresp line,
then sends every line of --packets as it stands (CR LF added; on the first
connection only with --packets-once), then --flood
N status lines "FL{i%40:02d}>BEACON,WIDE2-1,qAR,GATE:flood {i}" with an
over-long and a binary line after every 1000th. A connection named by
--close is closed after that (after --hold seconds of keepalives); one
named by --silent then says nothing at
all; the others get a "#" keepalive every --keepalive seconds. What the
client sends after its login is logged as "N heard: LINE", and its closing
as "N closed by client".
"""
import argparse, select, socket, time

ap = argparse.ArgumentParser()
ap.add_argument("--port-file", required=True)
ap.add_argument("--log", required=True)
ap.add_argument("--packets")
ap.add_argument("--flood", type=int, default=0)
ap.add_argument("--close", type=int, action="append", default=[])
ap.add_argument("--silent", type=int, action="append", default=[])
ap.add_argument("--keepalive", type=float, default=20)
ap.add_argument("--hold", type=float, default=0)
ap.add_argument("--packets-once", action="store_true")
a = ap.parse_args()

log = open(a.log, "a", buffering=1)
packets = []
if a.packets:
    with open(a.packets, "rb") as f:
        packets = [l.rstrip(b"\r\n") for l in f if l.strip()]

srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0))
srv.listen(4)
with open(a.port_file + ".new", "w") as f:
    f.write(str(srv.getsockname()[1]))
import os
os.rename(a.port_file + ".new", a.port_file)

def read_line(conn, timeout):
    data = b""
    end = time.time() + timeout
    while not data.endswith(b"\n"):
        left = end - time.time()
        if left <= 0 or not select.select([conn], [], [], left)[0]:
            return None
        b = conn.recv(1)
        if not b:
            return None
        data += b
    return data

n = 0
while True:
    conn, _ = srv.accept()
    n += 1
    login = read_line(conn, 30)
    log.write(f"{n} login: {login.decode(errors='replace').rstrip() if login else '(none)'}\n")
    call = login.split()[1].decode() if login and len(login.split()) > 1 else "?"
    out = [b"# kova test server", f"# logresp {call} unverified, server TEST".encode()]
    if n == 1 or not a.packets_once:
        out += packets
    for i in range(a.flood):
        out.append(f"FL{i % 40:02d}>BEACON,WIDE2-1,qAR,GATE:flood {i}".encode())
        if i % 1000 == 999:
            out.append(b"FL00>BEACON:" + b"x" * 600)
            out.append(b"FL00>BEACON:\x00\x01binary")
    try:
        conn.sendall(b"".join(l + b"\r\n" for l in out))
    except OSError:
        pass
    log.write(f"{n} sent {len(out)} lines\n")
    if n in a.close:
        end = time.time() + a.hold
        while time.time() < end:
            time.sleep(min(a.keepalive, max(0.0, end - time.time())))
            try:
                conn.sendall(b"# keepalive\r\n")
            except OSError:
                break
        conn.close()
        log.write(f"{n} closed by server\n")
        continue
    silent = n in a.silent
    buf = b""
    last = time.time()
    while True:
        wait = None if silent else max(0.0, last + a.keepalive - time.time())
        r = select.select([conn], [], [], wait)[0]
        if r:
            b = conn.recv(4096)
            if not b:
                log.write(f"{n} closed by client\n")
                conn.close()
                break
            buf += b
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                log.write(f"{n} heard: {line.decode(errors='replace').rstrip()}\n")
        elif not silent:
            try:
                conn.sendall(b"# keepalive\r\n")
            except OSError:
                log.write(f"{n} closed by client\n")
                break
            last = time.time()
