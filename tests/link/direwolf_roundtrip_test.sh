#!/usr/bin/env bash
# Today's forms written by a real encoder: direwolf (the Debian software
# TNC) beacons positions and objects of its own configuration, plain and
# compressed, with overlays and the alternate table. The frames it logs as
# sent ("[0L] ...") are fed to the program as monitor lines in a headless
# scenario, which checks every station and object against the position
# configured here. Only direwolf's encoder is used, never its decoders.
# Usage: bash direwolf_roundtrip_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
for t in direwolf python3 timeout; do
    command -v "$t" >/dev/null || { echo "direwolf round trip: $t is missing (scripts/install-deps.sh)"; exit 1; }
done

tmp=$(mktemp -d)
dw_pid=
cleanup() {
    [ -n "$dw_pid" ] && kill "$dw_pid" 2>/dev/null
    exec 7>&- 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "direwolf round trip: $*"
    [ -f "$tmp/dw.log" ] && sed 's/^/  direwolf: /' "$tmp/dw.log" | tail -30
    exit 1
}

# The beacons: name (the object's, or "-" for the station itself), latitude,
# longitude, direwolf's symbol words, compressed or not, the comment; then
# what the record must hold: table character and symbol.
cat > "$tmp/beacons.tsv" <<'EOF'
-	38^58.84N	076^28.99W	symbol="car"	0	plain car	/	>
-	38^58.84N	076^28.99W	symbol="car"	1	cmp car	/	>
-	33^52.13S	151^12.56E	symbol="house" overlay=S	1	cmp south east	S	-
-	40^12.34N	105^30.12W	symbol=\k	0	alt table	\	k
-	51^30.42N	000^07.65W	symbol="digi" overlay=3	0	ovl plain	3	#
-	00^00.42S	000^00.65E	symbol="digi" overlay=7	1	ovl near zero	7	#
FIELDDAY	39^01.50N	076^31.25W	symbol="/;"	0	obj test	/	;
CMPOBJ	40^12.34N	105^30.12W	symbol="car"	1	cmp obj	/	>
EOF

{
    printf 'ADEVICE stdin null\nARATE 44100\nCHANNEL 0\nMYCALL N0TST\nKISSPORT 0\nAGWPORT 0\n'
    while IFS=$'\t' read -r name lat lon sym cmp comment _ _; do
        if [ "$name" = "-" ]; then
            printf 'PBEACON delay=0:01 every=1 lat=%s long=%s %s compress=%s comment="%s"\n' "$lat" "$lon" "$sym" "$cmp" "$comment"
        else
            printf 'OBEACON delay=0:01 every=1 objname=%s lat=%s long=%s %s compress=%s comment="%s"\n' "$name" "$lat" "$lon" "$sym" "$cmp" "$comment"
        fi
    done < "$tmp/beacons.tsv"
} > "$tmp/dw.conf"
wanted=$(wc -l < "$tmp/beacons.tsv")

mkfifo "$tmp/audio"
direwolf -c "$tmp/dw.conf" -t 0 -q d < "$tmp/audio" > "$tmp/dw.log" 2>&1 &
dw_pid=$!
exec 7> "$tmp/audio"  # direwolf ends at the end of its input: keep it open

# Every beacon goes out a second after the start; poll the log of frames sent.
deadline=$((SECONDS + 90))
while :; do
    got=$(grep -a '^\[0L\] ' "$tmp/dw.log" 2>/dev/null | sort -u | wc -l)
    [ "$got" -ge "$wanted" ] && break
    kill -0 "$dw_pid" 2>/dev/null || fail "direwolf ended early"
    [ $SECONDS -ge $deadline ] && fail "only $got of $wanted beacons sent in 90 s"
    sleep 0.5
done
kill "$dw_pid" 2>/dev/null
wait "$dw_pid" 2>/dev/null
dw_pid=

mkdir -p "$tmp/station"
cp "$src/tests/scenarios/decode_objects.files/CFIG308.KOV" "$src/tests/scenarios/decode_objects.files/MAPLIST.map" \
   "$tmp/station/"

# The scenario: each frame as a monitor line, then the record it must give.
python3 - "$tmp/beacons.tsv" "$tmp/dw.log" "$tmp/roundtrip.kova" <<'EOF' || fail "could not write the scenario"
import sys
beacons_file, log_file, out_file = sys.argv[1:4]

def field(text, width):
    # "38^58.84N" as the record holds it: "3858.84N"; longitude degrees 3 wide.
    deg, rest = text.split("^")
    return deg.zfill(width) + rest

beacons = []
for row in open(beacons_file):
    name, lat, lon, sym, cmp, comment, table, symbol = row.rstrip("\n").split("\t")
    beacons.append(dict(name=name, lat=field(lat, 2), lon=field(lon, 3), comment=comment, table=table,
                        symbol=symbol))

frames = []
for line in open(log_file, encoding="latin-1"):
    if line.startswith("[0L] "):
        frame = line[5:].rstrip("\r\n")
        if frame not in frames:
            frames.append(frame)

script = ["# Generated: direwolf's beacons fed back to the program.", "clock 01-15-2026 12:00:00", "wait 8"]  # after the first beacon and position report
slots = {}
for b in beacons:
    # Find the frame of this beacon by its comment (each comment is unique).
    frame = next((f for f in frames if f.endswith(b["comment"])), None)
    if frame is None:
        sys.exit("no frame for " + b["comment"])
    key = "N0TST" if b["name"] == "-" else b["name"]
    slots.setdefault(key, len(slots) + 1)
    if b["name"] == "-":
        record = "N0TST     151200 !******/" + b["lat"] + b["table"] + b["lon"] + b["symbol"] + b["comment"]
    else:
        record = (key.ljust(10) + "151200 *111111/" + b["lat"] + b["table"] + b["lon"] + b["symbol"] +
                  b["comment"]).ljust(75) + "<TST>"
    script += ['# ' + b["comment"], 'tnc "' + frame + '"', "wait 2",
               'expect-record POSITS %d "%s"' % (slots[key], record.rstrip())]
script.append("expect-count POSITS %d" % len(slots))
open(out_file, "w").write("\n".join(script) + "\n")
EOF

export SDL_AUDIODRIVER=dummy
if ! timeout 120 "$kova" --headless --dir "$tmp/station" --script "$tmp/roundtrip.kova"; then
    echo "  frames sent by direwolf:"
    grep -a '^\[0L\] ' "$tmp/dw.log" | sort -u | sed 's/^/    /'
    fail "the program did not decode the beacons as configured"
fi
echo "direwolf round trip: $wanted beacons decoded as configured"
