#!/usr/bin/env bash
# Track history files exported as GPX and KML: the documents are well formed
# (xmllint), and every point, time and name in them is the one the source
# records give, in order, worked out here from the records' columns.
#   export_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/kova-export.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "export: $*"; exit 1; }

# Two files of one evening; the second starts with where every station stood
# when the first was written (the same point again is no move). Lines that
# are no point: a placeholder position, a bad hemisphere, junk, a blank.
printf '%s\r\n' \
  'K1ABC     241200 @241200/4030.00N/07400.00W>090/010/mobile' \
  'W2XYZ-9   241201 !******/3330.25S/15112.50E-' \
  'K1ABC     241205 @241205/4030.50N/07401.00W>090/010/mobile' \
  'NEWCALL   241206 @******/0000.00N/00000.00W/000/000' \
  'BALLOON   241207 */241207/4100.00N/07330.00X/' \
  'junk' \
  '' > "$dir/TK241210.HST"
printf '%s\r\n' \
  'K1ABC     241205 @241205/4030.50N/07401.00W>090/010/mobile' \
  'W2XYZ-9   241201 !******/3330.25S/15112.50E-' \
  'W2XYZ-9   241225 !******/3331.00S/15113.00E-' \
  'OBJ<1>&"  241229 *241229/0130.00N/00015.00E_' > "$dir/TK241230.HST"

# The expected points: call, lat, lon (east positive), time; grouped by call
# in order of first appearance, a repeated point dropped.
expected() {
    cat "$@" | tr -d '\r' | awk -v month="$MONTH" -v off="$OFF" '
    function num(s) { return s + 0 }
    length($0) >= 43 {
        call = substr($0, 1, 9); sub(/ +$/, "", call)
        t = substr($0, 11, 6)
        ns = substr($0, 33, 1); ew = substr($0, 43, 1)
        if ((ns != "N" && ns != "S") || (ew != "E" && ew != "W")) next
        lat = num(substr($0, 26, 2)) + num(substr($0, 28, 5)) / 60
        lon = num(substr($0, 35, 3)) + num(substr($0, 38, 5)) / 60
        if (lat == 0 && lon == 0) next
        if (ns == "S") lat = -lat
        if (ew == "W") lon = -lon
        time = month "-" substr(t, 1, 2) "T" substr(t, 3, 2) ":" substr(t, 5, 2) ":00" off
        p = sprintf("%.5f %.5f %s", lat, lon, time)
        if (!(call in seen)) { seen[call] = ++ncalls; calls[ncalls] = call }
        if (last[call] == p) next
        last[call] = p
        pts[call] = pts[call] "\n" call " " p
    }
    END { for (i = 1; i <= ncalls; i++) printf "%s", pts[calls[i]]; print "" }' | sed '/^$/d'
}

q() { xmllint --xpath "$2" "$1" 2>/dev/null; }

# GPX: each trkpt with its track's name.
gpx_points() {
    local f=$1 ntrk i j n name
    ntrk=$(q "$f" "count(//*[local-name()='trk'])")
    for ((i = 1; i <= ntrk; i++)); do
        name=$(q "$f" "string((//*[local-name()='trk'])[$i]/*[local-name()='name'])")
        n=$(q "$f" "count((//*[local-name()='trk'])[$i]//*[local-name()='trkpt'])")
        for ((j = 1; j <= n; j++)); do
            local p="((//*[local-name()='trk'])[$i]//*[local-name()='trkpt'])[$j]"
            printf '%s %.5f %.5f %s\n' "$name" "$(q "$f" "string($p/@lat)")" "$(q "$f" "string($p/@lon)")" \
                "$(q "$f" "string($p/*[local-name()='time'])")"
        done
    done
}

# KML: each point placemark of each folder; the line strings hold the same
# coordinates in the same order.
kml_points() {
    local f=$1 nf i j n name
    nf=$(q "$f" "count(//*[local-name()='Folder'])")
    for ((i = 1; i <= nf; i++)); do
        local folder="(//*[local-name()='Folder'])[$i]"
        name=$(q "$f" "string($folder/*[local-name()='name'])")
        n=$(q "$f" "count($folder/*[local-name()='Placemark'][*[local-name()='Point']])")
        for ((j = 1; j <= n; j++)); do
            local p="($folder/*[local-name()='Placemark'][*[local-name()='Point']])[$j]"
            [ "$(q "$f" "string($p/*[local-name()='name'])")" = "$name" ] || fail "KML placemark named otherwise than its folder"
            local c lon lat
            c=$(q "$f" "string($p//*[local-name()='coordinates'])")
            lon=${c%%,*}; lat=${c#*,}
            printf '%s %.5f %.5f %s\n' "$name" "$lat" "$lon" "$(q "$f" "string($p//*[local-name()='when'])")"
        done
        if [ "$n" -gt 1 ]; then
            local line
            line=$(q "$f" "string($folder/*[local-name()='Placemark']/*[local-name()='LineString']/*[local-name()='coordinates'])")
            [ "$(echo "$line" | wc -w)" -eq "$n" ] || fail "KML line string of $name has not $n points"
        fi
    done
}

check() {  # what, document, expected points
    local what=$1 doc=$2 want=$3 got
    xmllint --noout "$doc" || fail "$what is not well-formed XML"
    if [ "$what" = gpx ]; then got=$(gpx_points "$doc"); else got=$(kml_points "$doc"); fi
    [ -n "$want" ] || fail "no expected points"
    if [ "$got" != "$want" ]; then
        echo "export: $what points differ from the records"
        diff <(echo "$want") <(echo "$got")
        exit 1
    fi
}

# One file named, the month and offset given.
MONTH=2026-12 OFF=-05:00
want=$(expected "$dir/TK241210.HST")
[ "$(echo "$want" | wc -l)" -eq 3 ] || fail "fixture: expected 3 points from the first file, got: $want"
"$kova" --export-gpx TK241210.HST --dir "$dir" --month 2026-12 --utc-offset -5 >"$dir/one.gpx" 2>"$dir/err" ||
    fail "exit code $? for a readable file: $(cat "$dir/err")"
grep -q "TK241210.HST: 4 of 7 lines are no station record" "$dir/err" || fail "passed-over lines not reported: $(cat "$dir/err")"
check gpx "$dir/one.gpx" "$want"
[ "$(q "$dir/one.gpx" "string(/*/@version)")" = 1.1 ] || fail "not GPX 1.1"

# Every file of the directory, as KML and GPX; times in UTC.
MONTH=2026-12 OFF=Z
want=$(expected "$dir/TK241210.HST" "$dir/TK241230.HST")
"$kova" --export-kml --dir "$dir" --month 2026-12 >"$dir/all.kml" 2>/dev/null || fail "KML export failed"
check kml "$dir/all.kml" "$want"
"$kova" --export-gpx --dir "$dir" --month 2026-12 >"$dir/all.gpx" 2>/dev/null || fail "GPX export failed"
check gpx "$dir/all.gpx" "$want"
grep -q 'OBJ&lt;1&gt;&amp;&quot;' "$dir/all.gpx" || fail "a name with markup characters is not escaped"

# Without --month the file's date gives the month; a day after it is the
# month before's.
mkdir "$dir/jan"
printf '%s\r\n' 'K1ABC     311830 @311830/4030.00N/07400.00W>' 'K1ABC     010005 @010005/4031.00N/07400.00W>' \
    >"$dir/jan/TK010010.HST"
touch -d '2027-01-01 00:10' "$dir/jan/TK010010.HST"
"$kova" --export-gpx --dir "$dir/jan" >"$dir/jan.gpx" || fail "export by file date failed"
times=$(q "$dir/jan.gpx" "string((//*[local-name()='time'])[1])")/$(q "$dir/jan.gpx" "string((//*[local-name()='time'])[2])")
[ "$times" = "2026-12-31T18:30:00Z/2027-01-01T00:05:00Z" ] || fail "times by file date: $times"

# Today's stations: the alternate table, an overlay, digits left out (the
# point at the middle of what they leave open); the description names the
# symbol, its table and overlay.
mkdir "$dir/today"
printf '%s\r\n' 'K2ALT     241200 @241200/4030.00N\07400.00Wk' 'K3OVL     241201 !******/4030.00NS07400.00W#' \
    'K4AMB     241202 !******/4030.  N/07400.  W>' >"$dir/today/TK241210.HST"
"$kova" --export-gpx --dir "$dir/today" --month 2026-12 >"$dir/today.gpx" 2>"$dir/err" || fail "export of today's forms failed"
grep -q "no station record" "$dir/err" && fail "today's forms passed over: $(cat "$dir/err")"
[ "$(q "$dir/today.gpx" "count(//*[local-name()='trkpt'])")" = 3 ] || fail "not every symbol exported"
descs=$(for i in 1 2 3; do printf '%s\n' "$(q "$dir/today.gpx" "string((//*[local-name()='desc'])[$i])")"; done)
[ "$descs" = "symbol k (alternate table)
symbol # (alternate table, overlay S)
symbol > (primary table)" ] || fail "descriptions: $descs"
[ "$(q "$dir/today.gpx" "string((//*[local-name()='trkpt'])[3]/@lat)")" = 40.508333 ] || fail "digits left out not at their middle"
"$kova" --export-kml --dir "$dir/today" --month 2026-12 >"$dir/today.kml" 2>/dev/null || fail "KML export of today's forms failed"
[ "$(q "$dir/today.kml" "string((//*[local-name()='description'])[2])")" = "symbol # (alternate table, overlay S)" ] ||
    fail "KML description"

# A file that cannot be read: exit 1, a message, nothing on standard output.
"$kova" --export-gpx NOSUCH.HST --dir "$dir" >"$dir/none.gpx" 2>"$dir/err"
code=$?
[ $code -eq 1 ] || fail "exit code $code for a missing file"
grep -q "NOSUCH.HST: cannot be read" "$dir/err" || fail "no clear message: $(cat "$dir/err")"
[ ! -s "$dir/none.gpx" ] || fail "output for a missing file"
# Streamed in blocks: two stations of 1500 points each, interleaved over two
# files, come out grouped by call sign in the order heard, none lost.
mkdir "$dir/big"
python3 - "$dir/big" <<'PY'
import sys
for f, (first, last) in (("TK011200.HST", (0, 1500)), ("TK011300.HST", (1500, 3000))):
    with open(sys.argv[1] + "/" + f, "wb") as out:
        for k in range(first, last):
            for call, base in (("ALPHA", 3000), ("BRAVO-7", 4000)):
                m = k % 1440
                out.write(("%-9s 01%02d%02d @01%02d%02d/%07.2fN/%08.2fW>" % (
                    call, m // 60, m % 60, m // 60, m % 60, base + (k % 50) + (k // 50) * 0.01,
                    9000 + k // 100 * 0.01)).encode() + b"\r\n")
PY
"$kova" --export-gpx --dir "$dir/big" --month 2026-12 >"$dir/big.gpx" 2>"$dir/err" || fail "big export: $(cat "$dir/err")"
python3 - "$dir/big.gpx" <<'PY' || fail "big export: points lost or out of order"
import sys, xml.etree.ElementTree as ET
ns = {"g": "http://www.topografix.com/GPX/1/1"}
trks = ET.parse(sys.argv[1]).getroot().findall("g:trk", ns)
names = [t.find("g:name", ns).text for t in trks]
assert names == ["ALPHA", "BRAVO-7"], names
for t, base in zip(trks, (30, 40)):
    pts = t.findall(".//g:trkpt", ns)
    assert len(pts) == 3000, len(pts)
    for k, p in enumerate(pts):
        want = base + ((k % 50) + (k // 50) * 0.01) / 60
        assert abs(float(p.get("lat")) - want) < 1e-5, (k, p.get("lat"), want)
PY

# A document that cannot be written (a full disk) is an error, said so.
"$kova" --export-kml --dir "$dir/big" --month 2026-12 >/dev/full 2>"$dir/err"
code=$?
[ $code -eq 1 ] || fail "exit code $code for an output that cannot be written"
grep -q "the document could not be written whole" "$dir/err" || fail "no message for the full disk: $(cat "$dir/err")"
echo "export: ok"
