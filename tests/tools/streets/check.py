"""Checks of the maps the generator makes from an OpenStreetMap extract,
read back from the files the way the program reads them (records of x, y
with x = 0 an attribute record 0, code, colour; labels after 0,-1,0).

    check.py names MAPGEN       place names shortened to the label width
    check.py small DIR          the maps of streets.osm
    check.py dense-osm FILE     writes the dense extract
    check.py dense DIR OUTPUT   the maps of the dense extract
"""

import math
import os
import sys

failures = []


def fail(msg):
    failures.append(msg)


def read_list(d):
    with open(os.path.join(d, "MAPLIST.map"), newline="") as f:
        lines = f.read().split("\r\n")
    start = lines.index("* BEGIN *")
    maps = []
    for ln in lines[start + 1:]:
        if ln:
            name, lat, lon, rng = ln.split(",")[:4]
            maps.append((name, float(lat), -float(lon), float(rng)))
    return maps


def read_map(path):
    """(lines, labels): lines as (code, colour, [(lat, lon east)]),
    labels as (text, lat, lon east, max range); and the record count."""
    with open(path, newline="") as f:
        rows = f.read().split("\r\n")
    ref_lat, ref_lon, scale = (float(r.split()[0]) for r in rows[:3])
    nums = []
    labels = []
    end = None
    for i, row in enumerate(rows[8:], start=8):
        fields = [v for v in row.replace(",", " ").split()]
        if fields[:2] == ["0", "-1"]:
            end = i
            break
        nums.append([int(v) for v in fields])
    lines, records = [], 0
    for row in nums:
        if row[0] == 0:
            lines.append((row[1], row[2], []))
            records += 1
            continue
        for k in range(0, len(row), 2):
            x, y = row[k], row[k + 1]
            lines[-1][2].append((ref_lat - y / scale, -(ref_lon - x / scale)))
            records += 1
    records += 1  # the end record
    for row in rows[end + 1:]:
        if row:
            text, lat, lon, rng = row.split(",")
            labels.append((text, float(lat), -float(lon), float(rng)))
    return lines, labels, records


def box_of(lat, lon, rng):
    c = math.cos(math.radians(lat))
    return (lon - rng / (60 * c), lon + rng / (60 * c), lat - rng / 60, lat + rng / 60)


def inside(box, lat, lon, margin=0.0):
    w, e, s, n = box
    return w + margin < lon < e - margin and s + margin < lat < n - margin


# streets.osm: each line as code, colour, largest map range, and where it
# runs: ("lat", LAT, LON1, LON2) along a parallel or ("lon", ...).
SMALL = {
    "motorway": (5, 12, 512, ("lat", 39.51, -98.60, -98.40)),
    "primary": (7, 4, 64, ("lon", -98.52, 39.42, 39.58)),
    "residential": (14, 7, 2, ("lat", 39.497, -98.505, -98.495)),
    "railway": (8, 13, 64, ("lat", 39.488, -98.62, -98.38)),
    "river": (9, 11, 8, ("lon", -98.476, 39.42, 39.58)),
}
SMALL_PLACES = [
    # label, lat, lon, max range, largest map range holding it
    ("St Kovasburg", 39.505, -98.48, 128, 1024),
    ("Fairview", 39.495, -98.51, 2, 16),
    # A town shows up to 8, but clashes with the city above 1.
    ("Eastbrook", 39.503, -98.485, 1, 8),
    ("Monchsgrun", 39.45, -98.60, 2, 16),
]


def crosses(box, way, margin):
    """Whether the way runs through the box deeper than the margin."""
    kind, a, b1, b2 = way
    w, e, s, n = box
    if kind == "lat":
        return s + margin < a < n - margin and min(b1, b2) < e - margin and max(b1, b2) > w + margin
    return w + margin < a < e - margin and min(b1, b2) < n - margin and max(b1, b2) > s + margin


def on_way(way, lat, lon, tol):
    kind, a, b1, b2 = way
    along, across = (lon, lat) if kind == "lat" else (lat, lon)
    return abs(across - a) <= tol and min(b1, b2) - tol <= along <= max(b1, b2) + tol


def check_small(d):
    maps = read_list(d)
    if len(maps) != 73:
        fail("%d maps listed, 73 wanted (9 levels from range 128 to 0.5)" % len(maps))
    seen = set()
    for name, lat, lon, rng in maps:
        lines, labels, records = read_map(os.path.join(d, name))
        box = box_of(lat, lon, rng)
        tol = rng / 60 / 200  # a little over a unit of tolerance
        margin = rng / 60 / 20
        for what, (code, colour, largest, way) in SMALL.items():
            mine = [ln for ln in lines if ln[0] == code]
            for c, col, pts in mine:
                if col != colour:
                    fail("%s: %s in colour %d, not %d" % (name, what, col, colour))
                for plat, plon in pts:
                    if not on_way(way, plat, plon, tol):
                        fail("%s: %s point %.5f %.5f off its way" % (name, what, plat, plon))
                        break
            if rng > largest and mine:
                fail("%s: %s shown on a map of range %g" % (name, what, rng))
            if rng <= largest and crosses(box, way, margin):
                if not mine:
                    fail("%s: no %s" % (name, what))
                else:
                    seen.add(what)
                    if what == "motorway" and len(mine) != 1:
                        fail("%s: the motorway's two ways are %d lines, not one" % (name, len(mine)))
        for text, plat, plon, mrange, largest in SMALL_PLACES:
            got = [lb for lb in labels if lb[0] == text]
            want = rng <= largest and inside(box, plat, plon)
            if want and not got:
                fail("%s: no label %s" % (name, text))
            if got:
                if not want:
                    fail("%s: label %s on a map of range %g" % (name, text, rng))
                t, llat, llon, lrange = got[0]
                if abs(llat - plat) > 1e-4 or abs(llon - plon) > 1e-4 or lrange != mrange:
                    fail("%s: label %s at %g %g range %g" % (name, text, llat, llon, lrange))
        for lb in labels:
            if lb[0] not in [p[0] for p in SMALL_PLACES]:
                fail("%s: unexpected label %r (a hamlet, or a time zone name inside the extract)"
                     % (name, lb[0]))
    for what in SMALL:
        if what not in seen:
            fail("%s on no map at all" % what)


# The dense extract: a motorway, a primary road and a railway across the
# area, 100 tertiary roads and 4897 residential streets, 300 villages and
# a city, all within 1.2 nm of 45 N 7 E.
DENSE_CENTRE = (45.0, 7.0)


def dense_osm(path):
    lat0, lon0 = DENSE_CENTRE
    c = math.cos(math.radians(lat0))
    seed = [12345]

    def rnd():
        seed[0] = (seed[0] * 1103515245 + 12345) % 2 ** 31
        return seed[0] / 2 ** 31

    nodes, ways = [], []

    def add_way(pts, tags):
        ids = []
        for la, lo in pts:
            nodes.append('  <node id="%d" lat="%.7f" lon="%.7f"/>' % (len(nodes) + 1, la, lo))
            ids.append(len(nodes))
        nd = "".join('<nd ref="%d"/>' % i for i in ids)
        tg = "".join('<tag k="%s" v="%s"/>' % kv for kv in tags)
        ways.append('  <way id="%d">%s%s</way>' % (len(ways) + 1, nd, tg))

    half = 1.2 / 60
    for k, hw in [(0, "motorway"), (1, "primary")]:
        pts = [(lat0 + (0.3 + 0.2 * k) / 60 + 0.0005 * math.sin(i), lon0 - half / c + i * (2 * half / c) / 40)
               for i in range(41)]
        add_way(pts, [("highway", hw)])
    add_way([(lat0 - 0.4 / 60 + 0.0003 * math.cos(i), lon0 - half / c + i * (2 * half / c) / 40)
             for i in range(41)], [("railway", "rail")])
    for k in range(5000 - 3):
        la = lat0 + (rnd() * 2 - 1) * half
        lo = lon0 + (rnd() * 2 - 1) * half / c
        pts = [(la + 0.0004 * j * (1 if j % 2 else -1) * rnd(), lo + 0.0006 * j / c) for j in range(4)]
        add_way(pts, [("highway", "tertiary" if k < 100 else "residential")])
    places = []
    for k in range(300):
        places.append((lat0 + (rnd() * 2 - 1) * half, lon0 + (rnd() * 2 - 1) * half / c,
                       "village", "Village %03d" % k, None))
    places.append((lat0 + 0.1 / 60, lon0 + 0.1 / 60 / c, "city", "Densetown", "400000"))
    pnodes = []
    for la, lo, kind, name, pop in places:
        nodes.append("")
        tg = '<tag k="place" v="%s"/><tag k="name" v="%s"/>' % (kind, name)
        if pop:
            tg += '<tag k="population" v="%s"/>' % pop
        pnodes.append('  <node id="%d" lat="%.7f" lon="%.7f">%s</node>' % (len(nodes), la, lo, tg))
    with open(path, "w") as f:
        f.write("<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\" generator=\"test\">\n")
        f.write("\n".join(n for n in nodes if n) + "\n")
        f.write("\n".join(pnodes) + "\n")
        f.write("\n".join(ways) + "\n</osm>\n")


def check_dense(d, output):
    maps = read_list(d)
    lat0, lon0 = DENSE_CENTRE
    full = 0
    for name, lat, lon, rng in maps:
        lines, labels, records = read_map(os.path.join(d, name))
        if records > 1000:
            fail("%s: %d records, over the store's 1000" % (name, records))
        if len(labels) > 99:
            fail("%s: %d labels, over the store's 99" % (name, len(labels)))
        codes = {ln[0] for ln in lines}
        box = box_of(lat, lon, rng)
        w, e, s, n = box
        # The motorway runs along 0.3 nm north of the centre, the primary
        # along 0.5 nm, the railway along 0.4 nm south, each within 1.2 nm
        # east and west.
        for code, what, off in [(5, "motorway", 0.3), (7, "primary road", 0.5), (8, "railway", -0.4)]:
            la = lat0 + off / 60
            if s + 0.02 / 60 < la < n - 0.02 / 60 and code not in codes and (w < lon0 + 1 / 60 and e > lon0 - 1 / 60):
                fail("%s: no %s" % (name, what))
        if 14 not in codes and rng <= 2:
            full += 1
            if 11 not in codes:
                fail("%s: the tertiary roads went with the residential streets" % name)
        if inside(box, lat0 + 0.1 / 60, lon0 + 0.1 / 60 / math.cos(math.radians(lat0))):
            if "Densetown" not in [lb[0] for lb in labels]:
                fail("%s: the city is not among its labels" % name)
    if full == 0:
        fail("no map had to leave the residential streets out")
    if "left out: residential streets" not in output:
        fail("the output does not say what was left out")


# Names as a map maker shortens them to the 12 characters of a label.
NAMES = [
    ("Washington", "Washington"),
    ("Saint Petersburg", "St Petersbrg"),
    ("San Francisco", "San Francsco"),
    ("North Little Rock", "N Ltl Rock"),
    ("Frankfurt am Main", "Frankfurt"),
    ("Frankfurt (Oder)", "Frankfurt"),
    ("Bad Homburg vor der Höhe", "Bad Homburg"),
    ("Rio de Janeiro", "Rio de Janro"),
    ("Mönchengladbach", "Monchngldbch"),
    ("Kraków", "Krakow"),
    ("Łódź", "Lodz"),
    ("Wolverhampton Heights", "Wolvrhmptn"),
]


def check_names(mapgen):
    import importlib.machinery
    import importlib.util
    loader = importlib.machinery.SourceFileLoader("mapgen", mapgen)
    found = importlib.util.spec_from_loader("mapgen", loader)
    m = importlib.util.module_from_spec(found)
    loader.exec_module(m)
    for name, want in NAMES:
        got = m.label_text(m.ascii_name(name))
        if got != want or len(got) > 12:
            fail("%r shortened to %r, not %r" % (name, got, want))
    if m.ascii_name("Москва") is not None:
        fail("a name in another script taken as it is")


def main():
    cmd = sys.argv[1]
    if cmd == "names":
        check_names(sys.argv[2])
    elif cmd == "small":
        check_small(sys.argv[2])
    elif cmd == "dense-osm":
        dense_osm(sys.argv[2])
    elif cmd == "dense":
        with open(sys.argv[3]) as f:
            check_dense(sys.argv[2], f.read())
    for f in failures[:20]:
        print("  " + f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
