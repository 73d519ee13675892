#!/usr/bin/env python3
"""The GPX/KML export's memory as the track history grows.

Writes track histories of the sizes asked (MB, default 10 and 100) with 1000
stations moving, exports each as GPX and KML, and prints the peak resident
memory (the kernel's ru_maxrss of the export) and the document size. The
memory should stay the same whatever the file size: the export streams.

    scripts/measure-export-memory.py [BUILD/kova] [MB ...]
"""
import os
import resource
import subprocess
import sys
import tempfile
import time


def track_file(path, megabytes, stations=1000):
    target = megabytes * 1024 * 1024
    written = 0
    k = 0
    with open(path, "wb") as f:
        while written < target:
            s = k % stations
            step = k // stations
            day, minute = 1 + step // 1440 % 28, step % 1440
            lat = 3000 + (s % 50) + (step % 500) * 0.01
            lon = 9000 + (s // 50) + (step % 700) * 0.01
            line = ("S%-8d %02d%02d%02d @%02d%02d%02d/%07.2fN/%08.2fW>090/010/moving station %d"
                    % (s, day, minute // 60, minute % 60, day, minute // 60, minute % 60, lat, lon, s))
            data = (line[:80] + "\r\n").encode()
            f.write(data)
            written += len(data)
            k += 1
    return k


def measure(kova, directory, fmt):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    start = time.monotonic()
    with open(os.path.join(directory, "out." + fmt), "wb") as out:
        p = subprocess.run([kova, "--export-" + fmt, "--dir", directory, "--month", "2026-12"],
                           stdout=out, stderr=subprocess.PIPE)
    seconds = time.monotonic() - start
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    if p.returncode != 0:
        sys.exit("export failed: " + p.stderr.decode(errors="replace"))
    size = os.path.getsize(os.path.join(directory, "out." + fmt))
    # ru_maxrss of the children is the largest so far: only a new peak shows.
    return max(peak, before) / 1024, seconds, size / 1e6, peak > before


def main():
    kova = sys.argv[1] if len(sys.argv) > 1 else "build/kova"
    sizes = [int(a) for a in sys.argv[2:]] or [10, 100]
    print("%8s %8s %6s %12s %10s %10s" % ("MB in", "records", "format", "peak RSS MB", "seconds", "MB out"))
    # Smallest first: the children's peak only grows, so each line is that
    # export's own peak as long as it is the largest yet ("<=" otherwise).
    for mb in sorted(sizes):
        with tempfile.TemporaryDirectory() as d:
            n = track_file(os.path.join(d, "TK011200.HST"), mb)
            for fmt in ("gpx", "kml"):
                rss, secs, out, new = measure(kova, d, fmt)
                print("%8d %8d %6s %12s %10.1f %10.1f" % (mb, n, fmt, ("%.1f" if new else "<=%.1f") % rss, secs, out))


if __name__ == "__main__":
    main()
