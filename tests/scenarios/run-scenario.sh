#!/usr/bin/env bash
# Runs one scenario script headless in a fresh station directory and passes
# on its exit code: 0 every expectation held, 1 one failed, 2 a script error.
#   run-scenario.sh BUILD/kova SCRIPT
# Files the script needs live in SCRIPT's sibling folder NAME.files/ and are
# copied into the station directory first. The directory is removed after a
# run that passed and kept (and named) after one that did not, or always
# with KOVA_KEEP=1.
set -u
if [ $# -ne 2 ]; then
    echo "usage: $0 KOVA SCRIPT" >&2
    exit 2
fi
kova=$1
script=$2
if [ ! -x "$kova" ] || [ ! -f "$script" ]; then
    echo "run-scenario: no program $kova or no script $script" >&2
    exit 2
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/kova-scenario.XXXXXX") || exit 2
files="${script%.kova}.files"
if [ -d "$files" ]; then
    cp -R "$files"/. "$dir"/ || exit 2
fi
export SDL_AUDIODRIVER=dummy
"$kova" --headless --dir "$dir" --script "$script"
code=$?
if [ $code -eq 0 ] && [ "${KOVA_KEEP:-0}" != 1 ]; then
    rm -rf "$dir"
else
    echo "run-scenario: station directory kept: $dir" >&2
fi
exit $code
