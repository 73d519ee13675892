#!/usr/bin/env bash
# Starts KOVA in a window on the built-in simulated TNC, with real maps of
# the area around the simulated stations (made once, then cached). The
# first start writes the station's configuration, so that the demo goes
# straight to the map as station N0DEMO at the centre. KOVA_DEMO_CENTRE
# ("LAT,LON", east positive; default 38.9,-77.0) moves the whole demo;
# KOVA names another build of the program. KOVA_DEMO_INSTRUMENT puts a
# simulated instrument on COM2: "wx" a weather station (its readings go
# into the own reports and onto row 1), "df" a Doppler DF unit (the own
# station draws a bearing line); each has a configuration of its own
# (CFIG308.WX, CFIG308.DF). Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
station=${KOVA_DEMO_DIR:-demo-station}
centre=${KOVA_DEMO_CENTRE:-38.9,-77.0}
instrument=${KOVA_DEMO_INSTRUMENT:-}
# Per instrument: the configuration's extension, COM2's device, the own
# row's comment and configuration lines 14 to 21 (instrument port, SPM,
# speed, weather station, DF unit, rain gauge, refresh and posit periods).
case "$instrument" in
    "") ext=KOV; com2=none; comment="KOVA demo station"
        inst_lines=$'COM2:\r\n 0 \r\n\r\n 0 \r\n 0 \r\n 0 \r\n 60 \r\n 300 ' ;;
    wx|WX) ext=WX; com2=sim:wx; comment="KOVA demo weather station"
        inst_lines=$'COM2:\r\n 0 \r\n2400\r\n-1 \r\n 0 \r\n-1 \r\n 20 \r\n 720 ' ;;
    df|DF) ext=DF; com2=sim:df@${KOVA_DEMO_BEARING:-60}; comment="KOVA demo DF station"
        inst_lines=$'COM2:\r\n 0 \r\n2400\r\n 0 \r\n-1 \r\n 0 \r\n 10 \r\n 300 ' ;;
    *) echo "KOVA_DEMO_INSTRUMENT is wx or df (or empty for none), not $instrument" >&2; exit 2 ;;
esac
mkdir -p "$station"
KOVA_DEMO_CENTRE=$centre ./scripts/demo-maps.sh "$station"
shopt -s nocaseglob nullglob
config=("$station"/[C]FIG308."$ext")  # the bracket makes it a pattern
shopt -u nocaseglob nullglob
if [ ${#config[@]} -eq 0 ]; then
    # The 23 lines of the configuration file: own row, TNC port, kind,
    # present, speed, SATNAV, map centre and range, reserved, path, HF, GPS,
    # instrument port, SPM, instrument speed, WX, DF, rain gauge, refresh
    # and posit periods, UTC offset, beeps off.
    # The UTC offset of this computer's time zone, as the first run offers it.
    awk -v lat="${centre%,*}" -v lon="${centre#*,}" -v zone="$(date +%z)" -v comment="$comment" -v inst="$inst_lines" '
    function dm(v, w, p, n,   h, a) {
        h = (v < 0) ? n : p; a = (v < 0) ? -v : v
        a = int(a * 6000 + 0.5)
        return sprintf("%0" w "d%05.2f%s", int(a / 6000), (a % 6000) / 100, h)
    }
    function num(v) { return (v < 0 ? "" : " ") v " " }
    function offset(z,   h) {
        h = substr(z, 2, 2) + substr(z, 4, 2) / 60
        return substr(z, 1, 1) == "-" ? -h : h
    }
    BEGIN {
        lat += 0; lon += 0
        printf "N0DEMO    000000 @000000/%s/%s-%s\r\n", dm(lat, 2, "N", "S"), dm(lon, 3, "E", "W"), comment
        printf "COM1:\r\nTNC\r\n-1 \r\n9600\r\n 0 \r\n"
        printf "%s\r\n%s\r\n 16 \r\n\r\nRELAY,WIDE\r\n", num(lat), num(-lon)
        printf " 0 \r\n 0 \r\n%s\r\n%s\r\n 0 \r\n", inst, num(offset(zone))
    }' > "$station/CFIG308.$ext"
fi
# The configuration of the instrument chosen: "/EXT" picks CFIG308.EXT.
args=()
[ "$ext" = KOV ] || args=("/$ext")
exec "${KOVA:-build/kova}" ${args[@]+"${args[@]}"} --dir "$station" --com1 "sim:tnc:demo@$centre" --com2 "$com2" "$@"
