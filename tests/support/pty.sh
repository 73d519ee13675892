# Sourced by the shell tests that run the program against a peer on a socat
# pseudo-terminal pair. The test defines fail (message, exit 1) itself.
. "${BASH_SOURCE[0]%/*}/tools.sh"

# start_scratch: $tmp, a directory removed at the end with every process in
# $pids killed.
start_scratch() {
    tmp=$(mktemp -d)
    pids=()
    trap cleanup EXIT
}
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$tmp"; }

# start_socat: the pair $tmp/a and $tmp/b; socat's id in $socat_pid.
start_socat() {
    socat pty,raw,echo=0,link="$tmp/a" pty,raw,echo=0,link="$tmp/b" 2>/dev/null &
    socat_pid=$!
    pids+=($socat_pid)
    for _ in $(seq 100); do [ -e "$tmp/a" ] && [ -e "$tmp/b" ] && return 0; sleep 0.1; done
    fail "socat made no pty pair"
}
