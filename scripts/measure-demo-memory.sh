#!/usr/bin/env bash
# A long headless run of the demo's simulated traffic on the virtual clock:
# the process's peak resident memory and the wall time, for runs of the
# given numbers of days from 12-17-2026 12:00 (through the end of the year
# for 15 days and more).
#   scripts/measure-demo-memory.sh [--kova BUILD/kova] [DAYS...]   (default 1 10 30)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kova=$root/build/kova
if [ "${1:-}" = --kova ]; then
    kova=$(readlink -f "$2")
    shift 2
fi
days=("$@")
[ ${#days[@]} -gt 0 ] || days=(1 10 30)
[ -x "$kova" ] || { echo "measure-demo-memory: no program $kova" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "measure-demo-memory: /usr/bin/time is missing (package time)" >&2; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kova-measure.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
printf '| run | max RSS | wall time |\n|---|---|---|\n'
for d in "${days[@]}"; do
    rm -rf "$tmp/station"
    mkdir -p "$tmp/station"
    cp "$root/tests/scenarios/sim_demo_week.files/"* "$tmp/station/"
    printf 'clock 12-17-2026 12:00:00\ncom1 sim:tnc:demo\nwait %d\nexpect-count BROKEN 0\n' $((d * 86400)) >"$tmp/run.kova"
    SDL_AUDIODRIVER=dummy /usr/bin/time -f '%M %e' -o "$tmp/time" \
        "$kova" --headless --dir "$tmp/station" --script "$tmp/run.kova" >"$tmp/out" 2>&1 ||
        { cat "$tmp/out" >&2; echo "measure-demo-memory: the $d-day run failed" >&2; exit 1; }
    read -r kb secs <"$tmp/time"
    printf '| %d day%s | %s MB | %s s |\n' "$d" "$([ "$d" = 1 ] || echo s)" "$(awk -v k="$kb" 'BEGIN{printf "%.1f", k/1024}')" "$secs"
done
