#!/usr/bin/env bash
# Makes the demo's maps (Chesapeake Bay and around) once; later runs reuse them.
set -euo pipefail
cd "$(dirname "$0")/.."
station=${1:-demo-station}
cache=build/demo-maps
mkdir -p "$station"
if [ ! -f "$cache/MAPLIST.map" ] && [ -x tools/mapgen ]; then
    rm -rf "$cache.tmp"
    tools/mapgen --centre 38.9,-77.0 --range 256 --out "$cache.tmp"
    mv "$cache.tmp" "$cache"
fi
if [ -f "$cache/MAPLIST.map" ]; then
    cp -n "$cache"/* "$station"/ 2>/dev/null || true
fi
