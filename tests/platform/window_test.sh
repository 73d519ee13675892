#!/usr/bin/env bash
# The program in its window under Xvfb: it shows a picture, keeps the 4:3
# frame of the old monitor when the window is resized (for the 640x350 and
# the 640x200 modes alike), takes keys, and ends cleanly when told to quit.
# Then the platform's key tests run against the same X server.
# Usage: bash window_test.sh BUILD/kova SOURCE_DIR
set -u
. "$(dirname "$(readlink -f "$0")")/../support/window.sh"

if [ "${1:-}" != "--inner" ]; then
    kova=$(readlink -f "$1")
    need_tools "window test" xvfb-run xdotool import convert identify timeout
    under_xvfb 100 "$kova"
fi

kova=$2
tmp=$3
build=$(dirname "$kova")
pid=

fail() {
    echo "window test: $*"
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
}

# Colour count and the colour of the pixel at (x, y) of a region W H X Y.
region() { convert "$1" -crop "$2x$3+$4+$5" +repage -format '%k %[pixel:p{2,2}]' info: 2>/dev/null; }

shot_until() {  # FILE CHECK...: screenshots until the check passes (5 s at most)
    local f=$1
    shift
    for _ in $(seq 25); do
        import -window "$id" "$f" 2>/dev/null && "$@" && return 0
        sleep 0.2
    done
    return 1
}

has_picture() { [ "$(identify -format %k "$1" 2>/dev/null)" -gt 2 ]; }

# 1000x600 holds a 4:3 picture of 800x600 between two black bars 100 wide.
letterboxed() {
    local f=$1
    [ "$(identify -format %wx%h "$f")" = 1000x600 ] || return 1
    case "$(region "$f" 96 600 0 0)" in "1 black"|"1 srgb(0,0,0)") ;; *) return 1 ;; esac
    case "$(region "$f" 96 600 904 0)" in "1 black"|"1 srgb(0,0,0)") ;; *) return 1 ;; esac
    [ "$(region "$f" 800 600 100 0 | cut -d' ' -f1)" -gt 2 ]
}

for mode in ega cga; do
    dir=$tmp/$mode
    mkdir -p "$dir"
    printf '38.9\r\n77.0\r\n64\r\n0\r\n* BEGIN *\r\n' >"$dir/MAPLIST.map"
    "$kova" --dir "$dir" --com1 none --com2 none --mode "$mode" >"$dir/log" 2>&1 &
    pid=$!
    id=$(kova_window)
    [ -n "$id" ] || fail "$mode: no window named KOVA appeared ($(cat "$dir/log"))"

    shot_until "$dir/shot.png" has_picture "$dir/shot.png" || fail "$mode: the window stays blank"

    # Keys reach the program without upsetting it.
    xdotool key --window "$id" x F1
    sleep 0.3
    if kill -0 "$pid" 2>/dev/null; then
        xdotool windowmove "$id" 0 0 windowsize "$id" 1000 600
        shot_until "$dir/resized.png" letterboxed "$dir/resized.png" ||
            fail "$mode: resized window does not show the picture in a 4:3 frame"
        cp "$dir/shot.png" "$build/window_test_$mode.png"
        cp "$dir/resized.png" "$build/window_test_${mode}_resized.png"
        # Told to end (as a desktop's close does), it ends at its next wait.
        kill -TERM "$pid"
    fi
    await_exit "$pid" || fail "$mode: still running 10 s after being told to end"
    wait "$pid"
    rc=$?
    pid=
    [ "$rc" -eq 0 ] || fail "$mode: exit code $rc ($(cat "$dir/log"))"
    echo "window test: $mode ok"
done

# Key translation through the real X server.
KOVA_X11_TEST=1 "$build/kova_tests" --gtest_filter='SdlX11.*' --gtest_brief=1 ||
    fail "keys sent to the window arrive wrong"
echo "window test: ok"
