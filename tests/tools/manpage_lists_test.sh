#!/usr/bin/env bash
# The manual page's key and device lists are the program's own: every entry
# of kova --keys and of the DEVICE list of kova --help is on the page with
# its name whole and its text, in the same order, and nothing else is.
# Usage: bash manpage_lists_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "manpage lists: $*"; exit 1; }

python3 "$src/scripts/manpage.py" "$kova" "$src/docs/kova.1.in" "$tmp/kova.1" || fail "manpage.py failed"
warnings=$(groff -man -ww -z "$tmp/kova.1" 2>&1)
[ -z "$warnings" ] || fail "groff warnings: $warnings"

python3 - "$kova" "$tmp/kova.1" <<'PY' || exit 1
import re, subprocess, sys
kova, page = sys.argv[1], open(sys.argv[2], encoding="utf-8").read()

def program_list(option, start, stop):
    """NAME, TEXT of each entry: "  NAME  TEXT", continuation lines joined."""
    out, inside = [], start is None
    for line in subprocess.run([kova, option], stdout=subprocess.PIPE, text=True, check=True).stdout.splitlines():
        if start is not None and line.startswith(start):
            inside = True
            continue
        if not inside:
            continue
        if stop(line):
            break
        if line.startswith("    ") and out:
            out[-1][1] += " " + line.strip()
        elif line.startswith("  "):
            m = re.match(r"  (\S.*?)  +(\S.*)$", line)
            if not m:
                sys.exit("manpage lists: %s entry without two blanks: %r" % (option, line))
            out.append([m.group(1), m.group(2)])
    return out

def page_list(first, last):
    """NAME, TEXT of each .TP entry of the page between two lines."""
    part = page[page.index(first):page.index(last, page.index(first))]
    unroff = lambda s: s.replace("\\-", "-").replace("\\(aq", "'").replace("\\(dq", '"').replace("\\e", "\\")
    return [[unroff(n), unroff(t)] for n, t in re.findall(r'^\.TP \d+\n\.B "(.*)"\n(.*)$', part, re.M)]

keys = program_list("--keys", None, lambda l: l.startswith("The first-run"))
devices = program_list("--help", "DEVICE", lambda l: not l.startswith(" "))
failed = False
for what, want, got in (("key", keys, page_list(".SH KEYS", ".SH EXIT")),
                        ("device", devices, page_list(".SS Devices", ".SH KEYS"))):
    if len(want) < 5:
        print("manpage lists: only %d %s entries from the program" % (len(want), what)); failed = True
    if want != got:
        failed = True
        for i in range(max(len(want), len(got))):
            w = want[i] if i < len(want) else None
            g = got[i] if i < len(got) else None
            if w != g:
                print("manpage lists: %s entry %d: program %r, page %r" % (what, i + 1, w, g))
                break
names = [n for n, _ in devices]
for form in ("sim:wx", "sim:df[@BEARING]", "sim:gps[@LAT,LON]", "gpsd[:HOST[:PORT]]", "kiss:sim:kiss"):
    if form not in names:
        print("manpage lists: the device list lacks " + form); failed = True
if "Right click" not in [n for n, _ in keys]:
    print("manpage lists: the key list lacks Right click as one name"); failed = True
sys.exit(1 if failed else 0)
PY
echo "manpage lists: ok"
