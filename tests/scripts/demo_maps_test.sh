#!/usr/bin/env bash
# The demo's map step names the folder the demo runs in, never the scratch
# folder the maps were made in (gone by then); the maps are there and a
# second run takes them from the cache without making them again.
# Usage: bash demo_maps_test.sh BUILD/kova SOURCE_DIR
set -u
src=$(readlink -f "$2")
tmp=$(mktemp -d)
# A centre of its own, so that its cache is this test's alone.
centre=38.913,-77.017
cache=$src/build/demo-maps-$centre
trap 'rm -rf "$tmp" "$cache" "$cache.tmp"' EXIT
fail() { echo "demo maps: $*"; exit 1; }
rm -rf "$cache" "$cache.tmp"

KOVA_DEMO_CENTRE=$centre timeout 120 bash "$src/scripts/demo-maps.sh" "$tmp/station" >"$tmp/out" 2>&1 ||
    fail "demo-maps.sh failed: $(cat "$tmp/out")"
[ -f "$tmp/station/MAPLIST.map" ] || fail "no map list in the station: $(cat "$tmp/out")"
ls "$tmp/station"/L0T0.MAP >/dev/null 2>&1 || fail "no maps in the station: $(ls "$tmp/station")"
! grep -q '\.tmp' "$tmp/out" || fail "the output names the scratch folder: $(grep '\.tmp' "$tmp/out")"
grep -qF "are in $tmp/station, the folder the demo runs in" "$tmp/out" || fail "the station's folder not named: $(cat "$tmp/out")"
grep -q "^level 1 of " "$tmp/out" || fail "the generator's progress is not shown: $(cat "$tmp/out")"

# Again for a new station: from the cache, the same folder named.
KOVA_DEMO_CENTRE=$centre timeout 60 bash "$src/scripts/demo-maps.sh" "$tmp/second" >"$tmp/out2" 2>&1 ||
    fail "second run failed: $(cat "$tmp/out2")"
! grep -q "^level 1 of " "$tmp/out2" || fail "the maps were made again"
grep -qF "are in $tmp/second, the folder the demo runs in" "$tmp/out2" || fail "second run: $(cat "$tmp/out2")"
cmp -s "$tmp/station/MAPLIST.map" "$tmp/second/MAPLIST.map" || fail "the cached map list differs"
echo "demo maps: ok"
