#!/usr/bin/env bash
# Every reason the program cannot start is said on standard error with what
# to do, and the program ends at once (well under a second) with a non-zero
# code: no map list, no screen font, no display, a bad command line. A port
# that does not open is named on standard error, and the program goes on.
# The window cases run under Xvfb.
# Usage: startup_failures_test.sh BUILD/kova SOURCE_DIR
set -u
self=$(readlink -f "$0")

if [ "${1:-}" != "--inner" ]; then
    kova=$(readlink -f "$1")
    src=$(readlink -f "$2")
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/kova-fail.XXXXXX")
    trap 'rm -rf "$tmp"' EXIT
    export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
    # No display at all: it says so and points to --headless.
    ( cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY bash "$self" --inner "$kova" "$src" "$tmp" nodisplay ) || exit 1
    timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$self" --inner "$kova" "$src" "$tmp" window
    exit $?
fi

kova=$2
src=$3
tmp=$4
part=$5
fail() { echo "startup failures: $*"; exit 1; }

# run NAME WANT_CODE [as_terminal] COMMAND...: runs it, keeps stderr in
# $tmp/NAME.err, and fails unless it ended with WANT_CODE within a second.
# as_terminal gives it a terminal on its standard input, as when typed in
# one (from the desktop a failure shows a window too, and a missing map list
# is offered to be made: tests/app/desktop_start_test.sh).
run() {
    local name=$1 want=$2
    shift 2
    local t0 t1 code
    t0=$(date +%s%N)
    if [ "$1" = as_terminal ]; then
        shift
        script -qec "timeout 10 $(printf '%q ' "$@") >$(printf '%q' "$tmp/$name.out") 2>$(printf '%q' "$tmp/$name.err")" \
            /dev/null </dev/null >/dev/null
    else
        timeout 10 "$@" >"$tmp/$name.out" 2>"$tmp/$name.err" </dev/null
    fi
    code=$?
    t1=$(date +%s%N)
    local ms=$(((t1 - t0) / 1000000))
    [ "$code" -eq "$want" ] || fail "$name: exit code $code, not $want ($(cat "$tmp/$name.err"))"
    [ "$ms" -lt 1000 ] || fail "$name: took $ms ms to end"
    echo "startup failures: $name: code $code after $ms ms"
}
said() {  # NAME TEXT: the message on standard error holds TEXT
    grep -qF -- "$2" "$tmp/$1.err" || fail "$1: stderr lacks \"$2\": $(cat "$tmp/$1.err")"
}

station=$tmp/station
mkdir -p "$station" "$tmp/empty" "$tmp/nofonts"
cp "$src/tests/scenarios/map_moved_station.files/"* "$station/"

if [ "$part" = nodisplay ]; then
    run nodisplay 1 env -u XDG_RUNTIME_DIR "$kova" --dir "$station"
    said nodisplay "no display to open the window on"
    # Only the program's own message: no library's chatter before it.
    others=$(grep -v '^kova: ' "$tmp/nodisplay.err")
    [ -z "$others" ] || fail "nodisplay: other lines on stderr: $others"
    said nodisplay "kova --headless --script FILE"
    exit 0
fi

# No map list: the message names the directory and gives the generator's
# command line with the directory filled in.
run nomaps 1 as_terminal "$kova" --dir "$tmp/empty" --com1 none --com2 none
said nomaps "MAPLIST.map is not in the station directory $tmp/empty."
said nomaps "tools/mapgen --centre LAT,LON --range 256 --out $tmp/empty"
printf 'expect-exit 1\n' >"$tmp/exit1.kova"
# Headless the exit code is the script's verdict; the script checks the program's 1.
run nomaps_headless 0 "$kova" --headless --dir "$tmp/empty" --script "$tmp/exit1.kova"
said nomaps_headless "mapgen --centre LAT,LON --range 256 --out $tmp/empty"

# No screen font.
run nofont 1 as_terminal "$kova" --dir "$station" --font-dir "$tmp/nofonts"
said nofont "cannot load the screen font $tmp/nofonts/cp865-8x14.psf.gz"
said nofont "console-data"
said nofont "--font-dir"

# The command line.
run badseed 2 as_terminal "$kova" --seed abc
said badseed '--seed takes a whole number above 0, not "abc"'
run unknown 2 as_terminal "$kova" --colour
said unknown "unknown option --colour"
said unknown "usage: kova"
run stray 2 as_terminal "$kova" --dir "$station" foo
said stray 'unexpected argument "foo"'
said stray "usage: kova"
run headless 2 "$kova" --headless
said headless "--headless runs a scenario script: give it --script FILE"
run nodir 2 as_terminal "$kova" --dir "$tmp/no/such"
said nodir "--dir $tmp/no/such: no such directory"
run baddevice 2 as_terminal "$kova" --com1 tcp:127.0.0.1:99999
said baddevice "--com1: TCP port 99999 is not within 1 to 65535"
# The station directory's KOVA.CONF: a line it cannot use ends the start.
mkdir -p "$tmp/badconf"
printf '# settings\nstations = 5\n' >"$tmp/badconf/KOVA.CONF"
run badconf 2 "$kova" --dir "$tmp/badconf"
said badconf "$tmp/badconf/KOVA.CONF line 2: stations takes a number of stations from 10 to 20000"
run version 0 "$kova" --version
grep -qx "kova 3.08" "$tmp/version.out" || fail "--version printed $(cat "$tmp/version.out")"
run help 0 "$kova" --help
grep -q "sim:aux" "$tmp/help.out" || fail "--help lacks sim:aux"

# A port that does not open is named, and the program goes on: the panel
# shows the TNC absent.
for dev in /dev/nonexistent tcp:127.0.0.1:1; do
    printf 'com1 %s\nwait 2\nexpect 24 1 "| tnc | xmt "\nexpect 25 1 "TNC port COM1: did not open"\n' "$dev" >"$tmp/port.kova"
    run port 0 "$kova" --headless --dir "$station" --script "$tmp/port.kova"
    said port "the TNC port COM1: did not open: "
done
# A configured UTC offset that is not the machine's time zone: warned.
printf 'clock 12-23-2026 12:00:00 -4\ncom1 none\nwait 1\n' >"$tmp/zone.kova"
run zone 0 "$kova" --headless --dir "$station" --script "$tmp/zone.kova"
said zone "Configured UTC offset 0, computer's time zone -4: report times are wrong. Change line 22 of CFIG308.KOV"
echo "startup failures: ok"
