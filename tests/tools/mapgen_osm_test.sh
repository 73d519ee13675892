#!/usr/bin/env bash
# The map generator with an OpenStreetMap extract: the hand-made streets.osm
# (and its .pbf form) gives each class in its colour, at its place and on
# the levels it belongs to; the program draws them there and its Road
# switch hides the roads and nothing else; a dense extract stays within
# the map store; broken input gets a plain error.
# Usage: mapgen_osm_test.sh BUILD/kova SOURCE_DIR
set -euo pipefail
. "$(dirname "$(readlink -f "$0")")/../support/tools.sh"
need_tools "mapgen osm test" osmium gmt
kova="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
src="$(cd "$2" && pwd)"
tests_bin="$(dirname "$kova")/kova_tests"
mapgen=$src/tools/mapgen
fixtures=$src/tests/tools/streets
check() { /usr/bin/python3 "$fixtures/check.py" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "mapgen_osm_test: $*"; exit 1; }

/usr/bin/python3 -c 'import osmium' 2>/dev/null || fail "python3-pyosmium is missing (scripts/install-deps.sh)"
cp "$fixtures/streets.osm" .
osmium cat streets.osm -o streets.osm.pbf --overwrite

# The same maps from the XML and the binary form.
"$mapgen" --centre 39.5,-98.5 --range 128 --osm streets.osm.pbf --out pbf >pbf.log ||
    fail "the .pbf extract failed: $(cat pbf.log)"
"$mapgen" --centre 39.5,-98.5 --range 128 --osm streets.osm --out xml --quiet || fail "the .osm extract failed"
for f in pbf/*.MAP; do
    cmp -s "$f" "xml/$(basename "$f")" || fail "$(basename "$f") differs between .osm and .osm.pbf"
done
# Without osmium-tool on the path the module reads the whole file itself.
mkdir nobin
for t in /usr/bin/* /usr/local/bin/*; do
    [ "$(basename "$t")" = osmium ] || ln -sf "$t" nobin/
done
PATH=$work/nobin "$mapgen" --centre 39.5,-98.5 --range 128 --osm streets.osm.pbf --out bare --quiet ||
    fail "without osmium-tool the extract was not read"
diff -r pbf bare >/dev/null || fail "without osmium-tool the maps differ"

check names "$mapgen" || fail "place names are shortened wrong (above)"
# Classes, colours, places and levels, read back from the files.
check small pbf || fail "the maps of streets.osm are wrong (above)"
grep -q '^read streets.osm.pbf: 6 roads, railways and rivers (5 lines once joined), 4 places in the area$' pbf.log ||
    fail "no reading line: $(head -3 pbf.log)"
[ "$(grep -cE '^  L[0-9]+T[0-9]\.MAP +range [0-9.]+ +[0-9]+ records, +[0-9]+ labels$' pbf.log)" -eq 73 ] ||
    fail "not a line for each of the 73 maps: $(cat pbf.log)"
grep -qE '^wrote MAPLIST.map and 73 maps \([0-9]+ kB\) to pbf$' pbf.log || fail "no total: $(tail -2 pbf.log)"

# The program's own reader takes every map whole.
out=$(KOVA_MAP_DIR="$work/pbf" "$tests_bin" --gtest_filter='GeneratedMaps.*' 2>&1) ||
    { echo "$out"; fail "the program's reader rejected the street maps"; }
grep -q '\[  PASSED  \] 1 test' <<<"$out" || { echo "$out"; fail "the reader test did not run"; }

# The program draws them: a window of range 1 at the centre (the map of
# range 2 there), 10582 pixels to a degree of longitude and 10000 to one
# of latitude. The motorway along 39.51 N is row 75; the primary road at
# 98.52 W column 108; the street along 39.497 N row 205 from column 267
# to 373; the railway along 39.488 N row 295; the river at 98.476 W
# column 574. Labels end just left of their places.
station=$work/station
mkdir "$station"
cp pbf/* "$station"/
sed '4s/.*/0/;7s/.*/39.5/;8s/.*/98.5/;9s/.*/1/' "$src/tests/scenarios/ui_mouse.files/CFIG308.KOV" >"$station/CFIG308.KOV"
cat >streets.kova <<'EOF'
com1 none
wait 2
expect-pixel 100 75 12
expect-pixel 200 75 12
expect-pixel 500 75 12
expect-pixel 108 250 4
expect-pixel 108 120 4
expect-pixel 280 205 7
expect-pixel 360 205 7
expect-pixel 400 295 13
expect-pixel 574 250 11
expect 9 54 "St Kovasburg"
expect 16 19 "Fairview"
expect 10 51 "Eastbrook"
# One step out the town's label would stand on the city's: only the city.
key PgUp
wait 2
expect 11 41 "St Kovasburg"
expect-not 11 41 "Eastbrook"
key PgDn
wait 2
expect 10 51 "Eastbrook"
# Road off: every road goes, railway and river stay.
key Alt-F
key R
wait 2
expect 1 18 " Features OFF = R "
expect-not-pixel 0 60 640 30 12
expect-not-pixel 100 230 20 40 4
expect-not-pixel 260 200 120 10 7
expect-pixel 400 295 13
expect-pixel 574 250 11
# Water and borders off too: the railway still stands.
key Alt-F
key W
wait 2
key Alt-F
key B
wait 2
expect-not-pixel 570 230 10 40 11
expect-pixel 400 295 13
# Dimmed, the railway is magenta: no road, water or border colour.
key Alt-F
key R
wait 2
key Alt-F
key D
wait 2
expect-pixel 400 295 5
expect-pixel 200 75 4
EOF
SDL_AUDIODRIVER=dummy "$kova" --headless --dir "$station" --script streets.kova ||
    fail "the program did not draw the street map as expected"

# A dense extract: 5000 ways in a few square miles, 301 places.
check dense-osm dense.osm
"$mapgen" --centre 45,7 --range 8 --osm dense.osm --out dense >dense.log || fail "the dense extract failed"
check dense dense dense.log || fail "the dense maps are wrong (above; $(grep -c 'left out' dense.log) maps full)"
out=$(KOVA_MAP_DIR="$work/dense" "$tests_bin" --gtest_filter='GeneratedMaps.*' 2>&1) ||
    { echo "$out" | grep -B2 -A3 Failure | head -20; fail "the program's reader cut the dense maps"; }

# Broken input: a plain message on stderr, exit code 1, no traceback.
mkdir adir.osm.pbf
printf 'not a map at all\n' >foreign.osm.pbf
printf '<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg"/>\n' >picture.osm
head -c 80 streets.osm.pbf >cut.osm.pbf
# Ways before their nodes: positions unknown while reading.
{ sed -n '1,5p' streets.osm; sed -n '/<way/,/<\/way>/p' streets.osm; sed -n '6,/<way/p' streets.osm | grep -v '<way'; echo '</osm>'; } >unsorted.osm
cases=(
    "missing.osm.pbf|missing.osm.pbf: no such file"
    "adir.osm.pbf|adir.osm.pbf is a directory"
    "foreign.osm.pbf|foreign.osm.pbf is not an OpenStreetMap extract (give an .osm.pbf or .osm file)"
    "picture.osm|picture.osm is not an OpenStreetMap extract (give an .osm.pbf or .osm file)"
    "cut.osm.pbf|cut.osm.pbf is not an OpenStreetMap extract that osmium can read: "
    "unsorted.osm|unsorted.osm: 6 of its 6 ways come before their nodes: sort it first"
)
if [ "$(id -u)" -ne 0 ]; then
    cp streets.osm.pbf locked.osm.pbf
    chmod 000 locked.osm.pbf
    cases+=("locked.osm.pbf|locked.osm.pbf: cannot read it (Permission denied)")
fi
for c in "${cases[@]}"; do
    file=${c%%|*}
    want=${c#*|}
    set +e
    msg=$("$mapgen" --centre 39.5,-98.5 --range 8 --osm "$file" --out broken 2>&1 >/dev/null)
    rc=$?
    set -e
    [ "$rc" -eq 1 ] || fail "$file: exit code $rc ($msg)"
    grep -q Traceback <<<"$msg" && fail "$file: a Python traceback: $msg"
    [[ "$msg" == "mapgen: $want"* ]] || fail "$file: said \"$msg\", not \"mapgen: $want\""
done
echo "mapgen osm: ok"
