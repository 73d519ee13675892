#!/usr/bin/env bash
# Makes the demo's maps around the demo centre once; later runs reuse them.
# A station that has a map list of its own keeps it. Without the map maker
# the station gets a bare map list (the view and no maps), so that the demo
# still starts; it is replaced once maps can be made.
set -euo pipefail
cd "$(dirname "$0")/.."
station=${1:-demo-station}
centre=${KOVA_DEMO_CENTRE:-38.9,-77.0}
lat=${centre%,*}
lon=${centre#*,}
cache=build/demo-maps-$lat,$lon
bare=$station/.bare-maplist
mkdir -p "$station"
# File names count in any letter case, as the program takes them.
have() {
    shopt -s nocaseglob nullglob
    local found=("$station"/$1)
    shopt -u nocaseglob nullglob
    [ ${#found[@]} -gt 0 ]
}
have_list() { have "[M]APLIST.map"; }  # the bracket makes it a pattern

if ! have_list || [ -f "$bare" ]; then
    if [ ! -f "$cache/MAPLIST.map" ] && [ -x tools/mapgen ]; then
        rm -rf "$cache.tmp"
        # The maps are made in a scratch folder and kept in the cache; the
        # generator's closing lines name the scratch folder, which is gone
        # by then, so they are said again below with the station's folder.
        if tools/mapgen --centre "$lat,$lon" --range 256 --out "$cache.tmp" |
            sed -u -e '/^wrote MAPLIST.map/d' -e '/^start KOVA there with:/d'; then
            mv "$cache.tmp" "$cache"
        else
            echo "demo-maps: the map maker failed; the demo runs without maps" >&2
            rm -rf "$cache.tmp"
        fi
    fi
    if [ -f "$cache/MAPLIST.map" ]; then
        cp "$cache"/* "$station"/
        rm -f "$bare"
        echo "demo-maps: the maps around $lat,$lon are in $station, the folder the demo runs in" \
            "(start KOVA there with: build/kova --dir $station)"
    fi
fi
if ! have_list; then
    # Latitude, longitude (west positive), range, a spare number, the start
    # of the (empty) list.
    awk -v lat="$lat" -v lon="$lon" 'BEGIN {
        printf "%s\r\n%s\r\n16\r\n0\r\n* BEGIN *\r\n", lat + 0, -lon
    }' > "$station/MAPLIST.map"
    touch "$bare"
fi
