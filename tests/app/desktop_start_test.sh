#!/usr/bin/env bash
# The start from the desktop (no terminal, a display): a station directory
# without maps asks in the window for the centre and range, makes the maps
# with the generator and goes on to the first run's questions; Esc there, and
# every reason the program cannot start, is shown in a message window as
# well as on standard error. From a terminal nothing is asked: the program
# ends at once with the generator's command on standard error.
# Usage: bash desktop_start_test.sh BUILD/kova SOURCE_DIR
set -u
. "$(dirname "$(readlink -f "$0")")/../support/window.sh"

if [ "${1:-}" != "--inner" ]; then
    kova=$(readlink -f "$1")
    need_tools "desktop start test" xvfb-run xdotool xwininfo import script timeout
    export SDL_RENDER_DRIVER=software
    under_xvfb 170 "$kova"
fi

kova=$2
tmp=$3
build=$(dirname "$kova")
pid=
fail() {
    echo "desktop start test: $*"
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
}
# type_line TEXT: the text and Enter into the KOVA window.
type_line() {
    xdotool type --window "$id" --delay 20 "$1"
    xdotool key --window "$id" Return
    sleep 0.3
}
# message_box: the id of the failure window, once it is there.
# (xwininfo: xdotool's search does not see SDL's message window.)
message_box() {
    local w
    for _ in $(seq 75); do
        w=$(xwininfo -root -tree 2>/dev/null | awk '/"KOVA cannot start"/ {print $1; exit}')
        [ -n "$w" ] && { echo "$w"; return; }
        sleep 0.2
    done
}

# 1. No maps: the centre and the range in the window, the generator's
# progress, then the first run's questions (answered here, the configuration
# saved with Alt-C, S) on the maps just made.
station=$tmp/station
mkdir -p "$station"
"$kova" --dir "$station" --com1 none --com2 none </dev/null >"$tmp/make.log" 2>&1 &
pid=$!
id=$(kova_window)
[ -n "$id" ] || fail "no window named KOVA appeared ($(cat "$tmp/make.log"))"
sleep 1
import -window "$id" "$build/desktop_start_centre.png" 2>/dev/null
type_line "47.6,-122.3"
type_line "5000"         # refused: asked again
type_line "16"
for _ in $(seq 100); do
    [ -f "$station/MAPLIST.map" ] && break
    sleep 0.2
done
[ -f "$station/MAPLIST.map" ] || fail "the maps were not made ($(cat "$tmp/make.log"))"
sleep 2
import -window "$id" "$build/desktop_start_first_run.png" 2>/dev/null
kill -0 "$pid" 2>/dev/null || fail "the program ended after making the maps ($(cat "$tmp/make.log"))"
# The first run: call, no TNC, no instrument, UTC offset.
type_line "N0NEW"
type_line "N"
type_line "N"
type_line "0"
sleep 1
xdotool key --window "$id" alt+c
sleep 0.3
xdotool key --window "$id" s
sleep 0.3
type_line ""
for _ in $(seq 50); do
    [ -f "$station/CFIG308.KOV" ] && break
    sleep 0.2
done
import -window "$id" "$build/desktop_start_saved.png" 2>/dev/null
[ -f "$station/CFIG308.KOV" ] || fail "no configuration saved after the first run ($(cat "$tmp/make.log"))"
head -1 "$station/CFIG308.KOV" | grep -q '^N0NEW' || fail "the configuration is not the first run's: $(head -1 "$station/CFIG308.KOV")"
lat=$(sed -n 1p "$station/MAPLIST.map" | tr -d '\r' | awk '{print $1}')
lon=$(sed -n 2p "$station/MAPLIST.map" | tr -d '\r' | awk '{print $1}')
[ "$lat" = 47.6 ] && [ "$lon" = 122.3 ] || fail "the maps are not round the centre given: $lat $lon"
kill -TERM "$pid"
await_exit "$pid" || fail "still running 10 s after being told to end"
pid=
echo "desktop start test: maps made, first run followed"

# box_ends NAME CODE: the failure window is there (a screenshot kept as
# BUILD/desktop_start_NAME.png); Return closes it and the program, $pid, ends
# with CODE.
box_ends() {
    local box rc
    box=$(message_box)
    [ -n "$box" ] || fail "$1: no message window ($(cat "$tmp/$1.log"))"
    import -window "$box" "$build/desktop_start_$1.png" 2>/dev/null
    xdotool key --window "$box" Return 2>/dev/null
    await_exit "$pid" || fail "$1: still running after the message window was closed"
    wait "$pid"
    rc=$?
    pid=
    [ "$rc" -eq "$2" ] || fail "$1: exit code $rc, not $2"
}

# 2. Esc at the centre question: the reason in a message window and on
# standard error, exit code 1.
empty=$tmp/empty
mkdir -p "$empty"
"$kova" --dir "$empty" --com1 none --com2 none </dev/null >"$tmp/esc.log" 2>&1 &
pid=$!
id=$(kova_window)
[ -n "$id" ] || fail "esc: no window ($(cat "$tmp/esc.log"))"
sleep 0.5
xdotool key --window "$id" Escape
box_ends esc 1
grep -qF "MAPLIST.map is not in the station directory $empty" "$tmp/esc.log" || fail "esc: stderr: $(cat "$tmp/esc.log")"
[ ! -f "$empty/MAPLIST.map" ] || fail "esc: maps were made"
echo "desktop start test: Esc ends with the reason in a window"

# 3. Other reasons from the desktop: no screen font, a bad command line.
mkdir -p "$tmp/nofonts"
"$kova" --dir "$station" --font-dir "$tmp/nofonts" </dev/null >"$tmp/font.log" 2>&1 &
pid=$!
box_ends font 1
grep -qF "cannot load the screen font" "$tmp/font.log" || fail "font: stderr: $(cat "$tmp/font.log")"
"$kova" --dir "$station" --colour </dev/null >"$tmp/option.log" 2>&1 &
pid=$!
box_ends option 2
grep -qF "unknown option --colour" "$tmp/option.log" || fail "option: stderr: $(cat "$tmp/option.log")"
echo "desktop start test: failures from the desktop in a window"

# 4. From a terminal (a pty on standard input): no question, no window; the
# generator's command on standard error at once.
script -qec "timeout 10 '$kova' --dir '$empty' --com1 none --com2 none 2>'$tmp/term.err'; echo \"rc=\$?\" >'$tmp/term.rc'" /dev/null </dev/null >/dev/null
grep -qx "rc=1" "$tmp/term.rc" || fail "terminal: $(cat "$tmp/term.rc") ($(cat "$tmp/term.err"))"
grep -qF -- "--centre LAT,LON --range 256 --out $empty" "$tmp/term.err" || fail "terminal: stderr: $(cat "$tmp/term.err")"
echo "desktop start test: ok"
