# Sourced by the shell tests of the program in its window under Xvfb. The
# test runs itself again under the X server with --inner.
. "${BASH_SOURCE[0]%/*}/tools.sh"

# under_xvfb SECONDS ARGS...: this script as "--inner ARGS... TMP" under a
# fresh X server, TMP a scratch directory removed afterwards; exits with its
# code.
under_xvfb() {
    local seconds=$1
    shift
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    export SDL_AUDIODRIVER=dummy
    timeout "$seconds" xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inner "$@" "$tmp"
    exit $?
}

# kova_window: the id of the window named KOVA, once it is there (15 s at
# most); nothing when none came.
kova_window() { timeout 15 xdotool search --sync --name '^KOVA$' 2>/dev/null | head -1; }

# await_exit PID: waits up to 10 s for PID to end; false if it still runs.
await_exit() {
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.2
    done
    return 1
}
