#!/usr/bin/env bash
# scripts/measure-window.sh end to end on a short, slow feed: the program
# under its own Xvfb logs in to the script's server, the present probe
# reads the control panel back from the window (the script stops unless it
# shows XMT off and LOG on), and every figure comes out: lines seen on row
# 25 with their lag, both keys answered on the screen, the feed's last
# line shown, the presents. Nothing here depends on how fast the machine
# is: the figures themselves are not judged.
# Usage: bash measure_window_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
. "$src/tests/support/tools.sh"
need_tools "measure window test" Xvfb xdotool g++ python3 sdl2-config
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "measure window test: $*"; sed 's/^/  /' "$out"; exit 1; }
timeout 300 bash "$src/scripts/measure-window.sh" --kova "$kova" --rate 200 --seconds 3 --settle 1 --keys 2 \
    >"$out" 2>&1 || fail "the script failed"
grep -q '^lag behind the server: max [0-9]* ms, median [0-9]* ms, .* ([1-9][0-9]* presents with a new line)$' "$out" ||
    fail "no lag figure"
grep -q '^row 25 at its oldest, just before a present: [0-9]* ms behind$' "$out" || fail "no oldest figure"
grep -q "^feed's last line on row 25: [0-9-]* ms after it was due$" "$out" || fail "the feed's last line never showed"
grep -q '^server: 800 lines sent' "$out" || fail "the server did not send its 800 lines"
grep -q '^key to its change on the screen: max [0-9]* ms, median [0-9]* ms (2 keys)$' "$out" ||
    fail "not both keys answered"
grep -q '^presents [0-9.]*/s, longest gap [0-9.]* ms, CPU' "$out" || fail "no present figures"
echo "measure window test: ok"
