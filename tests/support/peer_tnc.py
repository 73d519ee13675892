#!/usr/bin/env python3
"""A TNC at the far end of a real line, for the real-time tests.

    peer_tnc.py --pty PATH | --listen PORT  --log FILE  [--gen N] [--say TEXT]...

It answers as a TNC does: "cmd:" after Ctrl-C and after each command line,
the path after "UN ", converse mode after "conv", "CONV" or "K". Every line
it hears goes to the log as "N: LINE" (N is --gen, which tells the
connections of one test apart). Once it has heard "MON ON" (the end of the
initialization) it sends each --say TEXT as a monitor line ("{n}" in it is
replaced by N), again every 2 seconds, so that a line the program drops
while it starts is heard later. It runs until its line goes away or it is
killed.
"""
import argparse, os, select, socket, sys, termios, time, tty

ap = argparse.ArgumentParser()
g = ap.add_mutually_exclusive_group(required=True)
g.add_argument("--pty")
g.add_argument("--listen", type=int)
ap.add_argument("--log", required=True)
ap.add_argument("--gen", default="1")
ap.add_argument("--say", action="append", default=[])
a = ap.parse_args()

log = open(a.log, "a", buffering=1)
if a.pty:
    fd = os.open(a.pty, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd, termios.TCSANOW)
    send = lambda b: os.write(fd, b)
    recv = lambda: os.read(fd, 4096)
    wait_fd = fd
else:
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", a.listen))
    srv.listen(1)
    log.write(f"{a.gen}: listening\n")
    conn, _ = srv.accept()
    send = conn.sendall
    recv = lambda: conn.recv(4096)
    wait_fd = conn.fileno()
log.write(f"{a.gen}: connected\n")

line, converse, path = b"", False, "NONE"
next_say = None
def say(s):
    send(s.encode("latin-1"))

while True:
    r, _, _ = select.select([wait_fd], [], [], 0.2)
    if next_say is not None and time.time() >= next_say:
        for s in a.say:
            say(s.replace("{n}", a.gen) + "\r\n")
        next_say = time.time() + 2
    if not r:
        continue
    try:
        data = recv()
    except OSError:
        data = b""
    if not data:
        log.write(f"{a.gen}: gone\n")
        sys.exit(0)
    for c in data:
        if c == 3:
            line, converse = b"", False
            log.write(f"{a.gen}: ^C\n")
            say("\r\ncmd:")
        elif c == 13:
            text = line.decode("latin-1")
            line = b""
            log.write(f"{a.gen}: {text}\n")
            if converse:
                continue
            if text in ("conv", "CONV", "K", "k"):
                converse = True
            elif text == "UN ":
                say(f"UNPROTO KOVA VIA {path}\rcmd:")
            else:
                if text.startswith("UN KOVA via "):
                    path = text[12:]
                say("cmd:")
                if text == "MON ON":
                    next_say = time.time() + 1
        else:
            line += bytes([c])
