#!/usr/bin/env python3
"""The source tree's layering rules, checked over the #include lines.

Each folder of src/ may include only the folders its row of LAYERS allows
(its own folder always). Outside src/platform/ no file may use the
machine directly: no SDL or POSIX headers, no <fstream> or <filesystem>,
no fopen and no file streams. Prints every breach and exits 1 when there
is one.

Usage: check-layers.py SRC_DIR
"""
import os
import re
import sys

# folder: the folders it may include, bottom to top.
LAYERS = {
    "platform": [],
    "base": ["platform"],
    "sim": ["platform", "base"],
    "stations": ["platform", "base"],
    "instruments": ["platform", "base", "stations"],
    "map": ["platform", "base", "stations", "instruments"],
    "link": ["platform", "base", "stations", "instruments"],
    "messages": ["platform", "base", "stations", "instruments", "link"],
    "files": ["platform", "base", "stations", "instruments", "map", "link", "messages"],
    "ui": ["platform", "base", "stations", "instruments", "map", "link", "messages", "files"],
    "app": ["platform", "base", "stations", "instruments", "map", "link", "messages", "files", "ui", "sim"],
    "": ["platform", "base", "stations", "instruments", "map", "link", "messages", "files", "ui", "app"],  # src/main.cpp
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"')
MACHINE_HEADER = re.compile(
    r'^\s*#\s*include\s*[<"](SDL|unistd\.h|termios\.h|fcntl\.h|poll\.h|pthread\.h|netdb\.h|dirent\.h|'
    r'signal\.h|sys/|arpa/|netinet/|fstream>|filesystem>)')
MACHINE_CALL = re.compile(r'\b(fopen|freopen|std::[io]?fstream|std::filesystem)\b')


def check(src):
    breaches = []
    for folder_path, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder_path, name)
            rel = os.path.relpath(path, src)
            folder = rel.split(os.sep)[0] if os.sep in rel else ""
            allowed = LAYERS.get(folder)
            if allowed is None:
                breaches.append(f"{rel}: folder {folder}/ is not in the layer table")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m and m.group(1) != folder and m.group(1) not in allowed:
                        breaches.append(f"{rel}:{n}: {folder or 'src'}/ may not include {m.group(1)}/: {line.strip()}")
                    if folder == "platform":
                        continue
                    code = line.split("//", 1)[0]
                    if MACHINE_HEADER.match(code) or MACHINE_CALL.search(code):
                        breaches.append(f"{rel}:{n}: the machine is reached only through src/platform/: {line.strip()}")
    return breaches


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip())
        return 2
    breaches = check(sys.argv[1])
    for b in breaches:
        print(b)
    if breaches:
        print(f"layers: {len(breaches)} breach(es)")
        return 1
    print("layers: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
