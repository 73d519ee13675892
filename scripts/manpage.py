#!/usr/bin/env python3
"""Writes the manual page: docs/kova.1.in with the program's own lists in
place of its @KEYS@ and @DEVICES@ lines: the key list of `kova --keys` and
the device list of `kova --help`, so that the page lists exactly what the
build has, in the same words.

    scripts/manpage.py BUILD/kova docs/kova.1.in OUT

Each entry of both lists is "  NAME  TEXT": the name, two blanks or more,
the text; a line indented further goes on with the text above. An entry
without the two blanks is refused (it would split the name).
"""
import re
import subprocess
import sys


def roff(text):
    return text.replace("\\", "\\e").replace("-", "\\-").replace("'", "\\(aq").replace('"', '\\(dq')


def run(kova, option):
    return subprocess.run([kova, option], check=True, stdout=subprocess.PIPE, text=True).stdout


def entries(lines, source):
    """(name, text) pairs and section titles (name None) of a list."""
    out = []
    for line in lines:
        if not line.strip():
            continue
        if line.startswith("    ") and out and out[-1][0] is not None:
            out[-1] = (out[-1][0], out[-1][1] + " " + line.strip())
            continue
        m = re.match(r"  (\S.*?)  +(\S.*)$", line)
        if m:
            out.append((m.group(1), m.group(2)))
        elif line.startswith("  "):
            sys.exit("manpage.py: no two blanks between the name and its text in %s: %r" % (source, line))
        else:
            out.append((None, line))
    return out


def roff_list(items, indent):
    lines = []
    for name, text in items:
        if name is None:
            lines.append(".SS " + roff(text))
        else:
            lines += [".TP %d" % indent, '.B "%s"' % roff(name), roff(text)]
    return ".PD 0\n" + "\n".join(lines) + "\n.PD\n"


def key_list(kova):
    """The key list: the section titles and entries after the first line,
    without the closing remark."""
    lines = [l for l in run(kova, "--keys").splitlines()[1:] if not l.startswith("The first-run")]
    return entries(lines, "kova --keys")


def device_list(kova):
    """The entries after "DEVICE is one of:" up to the next line that is
    not indented."""
    lines, inside = [], False
    for line in run(kova, "--help").splitlines():
        if line.startswith("DEVICE"):
            inside = True
        elif inside and not line.startswith(" "):
            break
        elif inside:
            lines.append(line)
    if not lines:
        sys.exit("manpage.py: kova --help has no DEVICE list")
    return entries(lines, "kova --help")


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: manpage.py KOVA TEMPLATE OUT")
    kova, template, target = sys.argv[1:]
    with open(template, encoding="utf-8") as f:
        page = f.read()
    for mark in ("@KEYS@\n", "@DEVICES@\n"):
        if mark not in page:
            sys.exit("manpage.py: no %s line in %s" % (mark.strip(), template))
    page = page.replace("@KEYS@\n", roff_list(key_list(kova), 12))
    page = page.replace("@DEVICES@\n", roff_list(device_list(kova), 24))
    with open(target, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
