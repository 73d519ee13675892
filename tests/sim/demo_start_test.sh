#!/usr/bin/env bash
# scripts/demo.sh gives the demo station a configuration the program reads:
# the demo starts on the map without the first-run questions, as N0DEMO at
# the demo centre, and a configuration already there is kept.
# Usage: bash demo_start_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

fail() {
    echo "demo start test: $*"
    failed=1
}

# A station with a map list of its own, so that no maps are made here.
station() {
    mkdir -p "$1"
    printf '38.9\r\n77\r\n16\r\n0\r\n* BEGIN *\r\n' > "$1/MAPLIST.map"
}

# run DIR CENTRE RECORD: the demo in DIR starts without questions and its
# own row reads RECORD (its time fields brought up to date by the first
# position report).
# A quiet TNC (--com1 after the demo's own wins), so that row 24 keeps the
# control panel.
run() {
    cat > "$tmp/start.kova" <<EOS
clock 12-23-2026 10:00:00
wait 20
expect-not 23 2 "Enter your"
expect 24 1 "| TNC | XMT | UP | DR | LOG | DF | BCNS | cw | VHF | RELAY,WIDE"
expect-record POSITS 0 "$3"
EOS
    local out
    if [ -n "$2" ]; then
        out=$(KOVA="$kova" KOVA_DEMO_DIR="$1" KOVA_DEMO_CENTRE="$2" timeout 60 bash "$src/scripts/demo.sh" --headless --script "$tmp/start.kova" --com1 sim:tnc 2>&1)
    else
        out=$(KOVA="$kova" KOVA_DEMO_DIR="$1" timeout 60 bash "$src/scripts/demo.sh" --headless --script "$tmp/start.kova" --com1 sim:tnc 2>&1)
    fi
    [ $? -eq 0 ] || fail "demo in $1 (centre '${2:-default}'): $out"
}

station "$tmp/a"
run "$tmp/a" "" "N0DEMO    231000 z231000/3854.00N/07700.00W-KOVA demo station"
lines=$(wc -l < "$tmp/a/CFIG308.KOV")
[ "$lines" -eq 23 ] || fail "CFIG308.KOV has $lines lines, not 23"
[ "$(grep -c $'\r$' "$tmp/a/CFIG308.KOV")" -eq 23 ] || fail "CFIG308.KOV lines do not end in CR LF"

station "$tmp/b"
run "$tmp/b" "-33.9,151.2" "N0DEMO    231000 z231000/3354.00S/15112.00E-KOVA demo station"
sed -n 7,8p "$tmp/b/CFIG308.KOV" | tr -d '\r' | tr '\n' '|' | grep -qx -- '-33.9 |-151.2 |' ||
    fail "map centre lines of the moved demo: $(sed -n 7,8p "$tmp/b/CFIG308.KOV" | tr -d '\r' | tr '\n' '|')"

# The operator's own configuration stays.
sed -i '1s/^N0DEMO   /N0OTHER  /' "$tmp/a/CFIG308.KOV"
run "$tmp/a" "" "N0OTHER   231000 z231000/3854.00N/07700.00W-KOVA demo station"

# With a simulated instrument: its own configuration, the instrument on
# the control panel, and its readings in the own record.
instrument() {
    local dir=$1 which=$2 panel=$3 field=$4
    # (The demo names the simulated instrument on its command line, which
    # wins over a script's port lines; the script's line says the same.)
    cat > "$tmp/inst.kova" <<EOS
clock 12-23-2026 10:00:00
com2 sim:$which
wait 25
expect-not 23 2 "Enter your"
expect 24 1 "$panel"
$field
EOS
    local out
    out=$(KOVA="$kova" KOVA_DEMO_DIR="$dir" KOVA_DEMO_INSTRUMENT="$which" timeout 60 bash "$src/scripts/demo.sh" --headless --script "$tmp/inst.kova" --com1 sim:tnc 2>&1)
    [ $? -eq 0 ] || fail "demo with $which: $out"
}
station "$tmp/c"
instrument "$tmp/c" wx "| WX  | XMT" 'within 30 expect 1 27 "2"'
[ -f "$tmp/c/CFIG308.WX" ] || fail "no CFIG308.WX for the weather demo"
grep -q $'^ 720 \r$' "$tmp/c/CFIG308.WX" || fail "the weather demo's posit period is not 720"
[ -f "$tmp/c/CFIG308.KOV" ] && fail "the weather demo wrote CFIG308.KOV"
instrument "$tmp/c" df "| DF  | XMT" 'within 30 expect 1 17 " DF Bearing/Hits-Quality = 0"'
[ -f "$tmp/c/CFIG308.DF" ] || fail "no CFIG308.DF for the DF demo"
out=$(KOVA="$kova" KOVA_DEMO_DIR="$tmp/c" KOVA_DEMO_INSTRUMENT=radar bash "$src/scripts/demo.sh" --headless 2>&1)
[ $? -eq 2 ] || fail "an unknown instrument was taken: $out"

[ $failed -eq 0 ] && echo "demo start test: passed"
exit $failed
