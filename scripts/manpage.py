#!/usr/bin/env python3
"""Writes the manual page: docs/kova.1.in with the key list of the program
itself (kova --keys) in place of its @KEYS@ line, so that the page lists
exactly the keys of the build.

    scripts/manpage.py BUILD/kova docs/kova.1.in OUT
"""
import re
import subprocess
import sys


def roff(text):
    return text.replace("\\", "\\e").replace("-", "\\-").replace("'", "\\(aq")


def keys_section(kova):
    out = subprocess.run([kova, "--keys"], check=True, stdout=subprocess.PIPE, text=True).stdout
    lines = []
    for line in out.splitlines()[1:]:
        if not line.strip() or line.startswith("The first-run"):
            continue
        m = re.match(r"  (\S+)\s+(.*)$", line)
        if m:
            lines += [".TP 12", ".B " + roff(m.group(1)), roff(m.group(2))]
        else:
            lines.append(".SS " + roff(line))
    return ".PD 0\n" + "\n".join(lines) + "\n.PD\n"


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: manpage.py KOVA TEMPLATE OUT")
    kova, template, target = sys.argv[1:]
    with open(template, encoding="utf-8") as f:
        page = f.read()
    if "@KEYS@\n" not in page:
        sys.exit("manpage.py: no @KEYS@ line in " + template)
    page = page.replace("@KEYS@\n", keys_section(kova))
    with open(target, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
