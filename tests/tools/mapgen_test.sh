#!/usr/bin/env bash
# The map generator: a small region, generated twice (the output must not
# change), then every file loaded with the program's own reader (the
# GeneratedMaps gtest, pointed at the output through KOVA_MAP_DIR).
# Usage: mapgen_test.sh BUILD/kova SOURCE_DIR
set -euo pipefail
kova="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
src="$(cd "$2" && pwd)"
tests_bin="$(dirname "$kova")/kova_tests"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "mapgen_test: $*"; exit 1; }

# Annapolis and the bay: water, rivers and state borders within 32 miles.
"$src/tools/mapgen" --centre 38.98,-76.49 --range 32 --out a --quiet
"$src/tools/mapgen" --centre 38.98,-76.49 --range 32 --out b --quiet
diff -r a b >/dev/null || fail "two runs gave different files"
[ -z "$(ls -A "$work" | grep -v '^[ab]$')" ] || fail "left files behind: $(ls -A "$work")"
# Without --quiet: a line per level with its counts, then what was written.
progress=$("$src/tools/mapgen" --centre 38.98,-76.49 --range 32 --out c)
rm -rf c
levels=$(grep -cE '^level [0-9]+ of 4, range [0-9.]+: [0-9]+ maps?, [0-9]+ records, [0-9]+ labels$' <<<"$progress")
[ "$levels" -eq 4 ] || fail "not a line for each of the 4 levels: $progress"
grep -qE '^wrote MAPLIST.map and [0-9]+ maps \([0-9]+ kB\) to c$' <<<"$progress" || fail "no closing line: $progress"

list=a/MAPLIST.map
[ -f "$list" ] || fail "no MAPLIST.map"
# Lines end in CR LF; the longitude is written west positive.
head -1 "$list" | grep -q $'\r$' || fail "MAPLIST.map lines do not end in CR LF"
sed -n 2p "$list" | grep -q '^76\.49 ' || fail "default longitude not west positive: $(sed -n 2p "$list")"
grep -qx $'\\* BEGIN \\*\r' "$list" || fail "no start marker"
maps=$(sed -n '/^\* BEGIN \*/,$p' "$list" | tail -n +2 | wc -l)
[ "$maps" -ge 10 ] || fail "only $maps maps listed"
for f in $(sed -n '/^\* BEGIN \*/,$p' "$list" | tail -n +2 | cut -d, -f1); do
    [ -f "a/$f" ] || fail "listed map $f missing"
done
# The generated maps hold water and borders.
grep -q $'^0,[0-9]*,11\r$' a/*.MAP || fail "no water lines"
grep -q $'^0,[0-9]*,6\r$' a/*.MAP || fail "no border lines"

out=$(KOVA_MAP_DIR="$work/a" "$tests_bin" --gtest_filter='GeneratedMaps.*' 2>&1) || {
    echo "$out"
    fail "the program's reader rejected the maps"
}
grep -q '\[  PASSED  \] 1 test' <<<"$out" || { echo "$out"; fail "the reader test did not run"; }
grep -q 'SKIPPED' <<<"$out" && { echo "$out"; fail "the reader test was skipped"; }
echo "mapgen: ok ($maps maps)"
