#!/usr/bin/env bash
# Starts KOVA in a window on the built-in simulated TNC, with real maps of
# the area around the simulated stations (made once, then cached).
set -euo pipefail
cd "$(dirname "$0")/.."
station=${KOVA_DEMO_DIR:-demo-station}
mkdir -p "$station"
./scripts/demo-maps.sh "$station"
exec build/kova --dir "$station" --com1 sim:tnc:demo --com2 none "$@"
