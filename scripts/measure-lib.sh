# Shared by the window's measure scripts (sourced):
# a private Xvfb, the present probe, a demo station directory and a traffic
# file of one packet a second.

measure_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

need_tools() {
    local t
    for t in Xvfb g++ awk; do
        command -v "$t" >/dev/null || { echo "measure: $t is missing (scripts/install-deps.sh)" >&2; exit 1; }
    done
}

# measure_tmp: a scratch folder removed on exit, with the Xvfb stopped.
measure_setup() {
    need_tools
    measure_tmp=$(mktemp -d "${TMPDIR:-/tmp}/kova-measure.XXXXXX")
    xvfb_pid=
    trap measure_cleanup EXIT
    trap 'exit 130' INT TERM
    probe=$measure_tmp/present-probe.so
    g++ -O2 -shared -fPIC $(sdl2-config --cflags) -o "$probe" "$measure_root/scripts/present-probe.cpp" -ldl -lz
    # A display of our own, numbered by the server.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$measure_tmp/display" \
        >"$measure_tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local i
    for i in $(seq 100); do
        [ -s "$measure_tmp/display" ] && break
        sleep 0.1
    done
    [ -s "$measure_tmp/display" ] || { echo "measure: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$(head -n1 "$measure_tmp/display")
    export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
}

measure_cleanup() {
    [ -n "${run_pid:-}" ] && kill "$run_pid" 2>/dev/null && wait "$run_pid" 2>/dev/null
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    [ -n "${KEEP:-}" ] && echo "kept $measure_tmp" >&2 || rm -rf "$measure_tmp"
}

# A fresh copy of the demo station (configuration and maps) in DIR.
make_station() {
    local dir=$1
    mkdir -p "$dir"
    (cd "$measure_root" && KOVA=true KOVA_DEMO_DIR="$dir" ./scripts/demo.sh >/dev/null)
}

# make_traffic FILE SECONDS: one monitor line a second from ten stations
# around the demo centre: mostly positions that creep, now and then a
# status text.
make_traffic() {
    awk -v n="$2" 'BEGIN {
        for (t = 1; t <= n; t++) {
            s = t % 10
            call = sprintf("K%dPF-%d", s, s + 1)
            if (t % 5 == 0) {
                printf "%d %s>KOVA,WIDE*:@231200/Status %d of station %d\n", t, call, int(t / 50), s
            } else {
                lat = 3840 + s * 1.5 + (t % 97) * 0.01
                lon = 7645 + s * 1.25 + (t % 89) * 0.01
                printf "%d %s>KOVA,WB3DIG*,WIDE:@231200/%07.2fN/%08.2fW>090/010/moving %d\n", t, call, lat, lon, s
            }
        }
    }' > "$1"
}

# start_program KOVA LOG ARGS...: runs the program in the window with the
# probe; sets run_pid and writes the wall time just before the exec to
# $measure_tmp/t0.
start_program() {
    local kova=$1 log=$2
    shift 2
    : >"$log"
    ( date +%s%N >"$measure_tmp/t0"
      LD_PRELOAD=$probe KOVA_PRESENT_LOG=$log exec "$kova" "$@" ) >"$measure_tmp/program.log" 2>&1 &
    run_pid=$!
}

stop_program() {
    [ -n "${run_pid:-}" ] || return 0
    kill "$run_pid" 2>/dev/null
    wait "$run_pid" 2>/dev/null
    run_pid=
}

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# A field of /proc/PID/status in kB.
status_kb() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }
