# Sourced by the shell tests.

# need_tools WHO TOOL...: ends the test when a tool is missing.
need_tools() {
    local who=$1 t
    shift
    for t in "$@"; do
        command -v "$t" >/dev/null || { echo "$who: $t is missing (scripts/install-deps.sh)"; exit 1; }
    done
}
