#!/usr/bin/env bash
# A street map in the program's window under Xvfb: the maps of the
# hand-made extract streets.osm, a window of range 1 at its centre. The
# motorway lies on picture row 75 (light red) and the railway on row 295;
# Alt-F R takes the motorway away and leaves the railway.
# Usage: bash mapgen_window_test.sh BUILD/kova SOURCE_DIR
set -u
. "$(dirname "$(readlink -f "$0")")/../support/window.sh"

if [ "${1:-}" != "--inner" ]; then
    kova=$(readlink -f "$1")
    src=$(readlink -f "$2")
    need_tools "mapgen window test" xvfb-run xdotool import convert timeout osmium gmt
    under_xvfb 150 "$kova" "$src"
fi

kova=$2
src=$3
tmp=$4
build=$(dirname "$kova")
pid=

fail() {
    echo "mapgen window test: $*"
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
}

dir=$tmp/station
mkdir -p "$dir"
osmium cat "$src/tests/tools/streets/streets.osm" -o "$tmp/streets.osm.pbf" --overwrite ||
    fail "osmium could not convert the extract"
"$src/tools/mapgen" --centre 39.5,-98.5 --range 16 --osm "$tmp/streets.osm.pbf" --out "$dir" --quiet ||
    fail "the map generator failed"
# The view: 39.5 N 98.5 W at range 1; no TNC.
sed '4s/.*/0/;7s/.*/39.5/;8s/.*/98.5/;9s/.*/1/' "$src/tests/scenarios/ui_mouse.files/CFIG308.KOV" >"$dir/CFIG308.KOV"

"$kova" --dir "$dir" --com1 none --com2 none >"$dir/log" 2>&1 &
pid=$!
id=$(kova_window)
[ -n "$id" ] || fail "no window named KOVA appeared ($(cat "$dir/log"))"

# 1000x600: the 800x600 picture between bars 100 wide; picture row 75 is
# window rows 128 to 130, picture row 295 window rows 505 to 507.
xdotool windowmove "$id" 0 0 windowsize "$id" 1000 600
# The colours in a band of window rows at column X.
band() { convert "$1" -crop "1x$3+$2+$4" +repage -format '%c' histogram:info: 2>/dev/null; }
light_red() { grep -qiE '#FF5555|srgb\(255,85,85\)'; }
magenta() { grep -qiE '#FF55FF|srgb\(255,85,255\)'; }
# Both lines at three places across the picture.
drawn() {
    local x
    for x in 250 500 800; do
        band "$1" "$x" 8 125 | light_red || return 1
        band "$1" "$x" 8 502 | magenta || return 1
    done
}
shown=
for _ in $(seq 40); do
    sleep 0.3
    import -window "$id" "$tmp/shot.png" 2>/dev/null || continue
    if drawn "$tmp/shot.png"; then
        shown=1
        break
    fi
done
cp "$tmp/shot.png" "$build/mapgen_window_streets.png" 2>/dev/null
[ -n "$shown" ] || fail "the motorway and the railway are not where they belong (see $build/mapgen_window_streets.png)"

# Alt-F R: the roads go, the railway stays.
xdotool key --window "$id" alt+f
sleep 0.5
xdotool key --window "$id" r
hidden=
for _ in $(seq 40); do
    sleep 0.3
    import -window "$id" "$tmp/off.png" 2>/dev/null || continue
    if ! band "$tmp/off.png" 250 8 125 | light_red && ! band "$tmp/off.png" 800 8 125 | light_red &&
        band "$tmp/off.png" 500 8 502 | magenta; then
        hidden=1
        break
    fi
done
cp "$tmp/off.png" "$build/mapgen_window_roads_off.png" 2>/dev/null
[ -n "$hidden" ] || fail "Alt-F R did not hide the motorway alone (see $build/mapgen_window_roads_off.png)"

kill -TERM "$pid"
await_exit "$pid" || fail "still running 10 s after being told to end"
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || fail "exit code $rc ($(cat "$dir/log"))"
echo "mapgen window test: ok"
