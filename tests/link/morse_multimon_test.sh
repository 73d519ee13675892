#!/usr/bin/env bash
# The Morse readout heard by an independent decoder: a headless run with the
# CW switch on receives a beacon, writes the speaker's tones as a sound file,
# and multimon-ng's Morse demodulator must read back "DE", the call and the
# text after the report's time field.
# Usage: bash morse_multimon_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
command -v multimon-ng >/dev/null || { echo "morse: multimon-ng is missing (scripts/install-deps.sh)"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -R "$src/tests/scenarios/link_bcns.files/." "$tmp/"
cat > "$tmp/cw.kova" <<'SCRIPT'
clock 12-23-2026 07:15:00
wait 8
key Ctrl-C
wait 1
expect 24 1 "| TNC | XMT | UP | DR | LOG | DF | BCNS | CW "
tnc K1ABC>BEACON:>231015zHello @world# 73
wait 2
# The readout plays while the program goes on: the next beacon is taken.
tnc K1XYZ>BEACON:>231015zqrt
wait 2
expect-record ALL 2 "K1XYZ     230715 >231015zqrt"
wait 90
wav cw.wav
SCRIPT
"$kova" --headless --dir "$tmp" --script "$tmp/cw.kova" || { echo "morse: the scenario failed"; exit 1; }
# multimon-ng reads raw 16-bit samples at 22050 Hz: the file after its header.
tail -c +45 "$tmp/cw.wav" > "$tmp/cw.raw"
heard=$(multimon-ng -q -c -a MORSE_CW -t raw "$tmp/cw.raw" 2>/dev/null | tr -s ' \n' ' ')
echo "multimon-ng heard: $heard"
for want in "DE K1ABC HELLO WORLD 73" "DE K1XYZ QRT"; do
    case "$heard" in
    *"$want"*) ;;
    *) echo "morse: \"$want\" not heard"; exit 1 ;;
    esac
done
echo "morse: ok"
