#!/usr/bin/env bash
# The mouse in the window under Xvfb: a left click on a station hooks it
# (its yellow circle and the hooked banner appear in a screenshot), in a
# window resized so that the picture sits in a letterbox, and a right click
# lets go of it again.
# Usage: bash window_mouse_test.sh BUILD/kova SOURCE_DIR
set -u
. "$(dirname "$(readlink -f "$0")")/../support/window.sh"

if [ "${1:-}" != "--inner" ]; then
    kova=$(readlink -f "$1")
    src=$(readlink -f "$2")
    need_tools "window mouse test" xvfb-run xdotool import convert timeout
    under_xvfb 120 "$kova" "$src"
fi

kova=$2
src=$3
tmp=$4
build=$(dirname "$kova")
pid=

fail() {
    echo "window mouse test: $*"
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
}

# The colour of window pixel X Y in a screenshot, as ImageMagick names it.
colour_at() { convert "$1" -format "%[pixel:p{$2,$3}]" info: 2>/dev/null; }
is_yellow() { case "$1" in "srgb(255,255,85)"|"#FFFF55") return 0 ;; *) return 1 ;; esac; }

dir=$tmp/station
mkdir -p "$dir"
# The map and the configuration of the hook scenario: window 39 N 76.5 W
# at range 8; a station 7 pixels above the centre a second after start.
cp "$src"/tests/scenarios/ui_mouse.files/* "$dir"/
printf '1 N3SEVN>KOVA:!3900.34N/07630.00W-Seven\r\n' >"$dir/traffic.txt"
"$kova" --dir "$dir" --com1 "sim:tnc:$dir/traffic.txt" --com2 none >"$dir/log" 2>&1 &
pid=$!
id=$(kova_window)
[ -n "$id" ] || fail "no window named KOVA appeared ($(cat "$dir/log"))"

# 1000x600: the 800x600 picture between bars 100 wide, 1.25 window pixels
# to a picture pixel across and 600/350 down.
xdotool windowmove "$id" 0 0 windowsize "$id" 1000 600
sleep 0.5
# The station at picture 320, 168 is window 500, 288; its circle's right
# edge (picture 340, 168) is window 525, 288; the banner's frame on picture
# row 336 is window row 576.
hooked=
for _ in $(seq 40); do
    xdotool mousemove --window "$id" 502 286 click 1
    sleep 0.3
    import -window "$id" "$tmp/shot.png" 2>/dev/null || continue
    if is_yellow "$(colour_at "$tmp/shot.png" 525 288)" && is_yellow "$(colour_at "$tmp/shot.png" 300 576)"; then
        hooked=1
        break
    fi
done
[ -n "$hooked" ] || { cp "$tmp/shot.png" "$build/window_mouse_failed.png"; cp "$dir/log" "$build/window_mouse_failed.log"; } ; [ -n "$hooked" ] || fail "a click on the station did not hook it (circle $(colour_at "$tmp/shot.png" 525 288), banner $(colour_at "$tmp/shot.png" 300 576))"
cp "$tmp/shot.png" "$build/window_mouse_hooked.png"

# Right click: the circle goes.
gone=
for _ in $(seq 25); do
    xdotool mousemove --window "$id" 200 100 click 3
    sleep 0.3
    import -window "$id" "$tmp/after.png" 2>/dev/null || continue
    if ! is_yellow "$(colour_at "$tmp/after.png" 525 288)"; then
        gone=1
        break
    fi
done
[ -n "$gone" ] || fail "a right click did not let go of the station"

kill -TERM "$pid"
await_exit "$pid" || fail "still running 10 s after being told to end"
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || fail "exit code $rc ($(cat "$dir/log"))"
echo "window mouse test: ok"
