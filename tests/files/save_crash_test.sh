#!/usr/bin/env bash
# A backup save never leaves a broken file:
# - killed (SIGKILL) at many moments of a run of large saves, the file is
#   always the old one or the complete new one;
# - with no room to write (a file-size limit, as a full disk), the save says
#   so clearly and the old file is intact.
#   save_crash_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$1
src=$2
trials=${KOVA_KILL_TRIALS:-120}
dir=$(mktemp -d "${TMPDIR:-/tmp}/kova-savecrash.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "save-crash: $*"; exit 1; }
export SDL_AUDIODRIVER=dummy

# The situation to save: full tables (about 33 KB, as large as a backup gets), as BACKUP.BK for Alt-L.
python3 - "$dir/BACKUP.BK" <<'PY'
import sys
def zone(n):
    t = (" %d " % n)
    return t + " " * (-len(t) % 14)
nb, np_, nl, nh = 79, 59, 98, 23
out = [zone(nb) + zone(np_) + zone(nl) + " %d " % nh, " 45.5  122.5  100 "]
for j in range(1, nb + 1):
    out.append(("S%-8d  241200 /beacon text of station %d " % (j, j)).ljust(120, "x"))
for i in range(1, np_ + 1):
    out.append(("S%-8d 241200 !241200/45%02d.00N/122%02d.00W-position %d " % (i, i % 60, i % 60, i)).ljust(80, "y"))
for i in range(1, nl + 1):
    out.append(("S%-8d  241200 /logged line %d " % (i % 79 + 1, i)).ljust(128, "z"))
when = "".join(" %d " % ((s + j) % 7 if j else s % 24) for s in range(1, nh + 1) for j in range(0, nb + 1))
open(sys.argv[1], "wb").write(("\r\n".join(out) + "\r\n" + when).encode())
PY
for f in CFIG308.KOV MAPLIST.map; do cp "$src/tests/scenarios/platform_station_files.files/$f" "$dir/"; done
# The old file: a small situation saved before.
printf ' 1             0             0             0 \r\n 45.5  122.5  100 \r\nOLD       241100 /the old file\r\n' >"$dir/old.BK"
cp "$dir/old.BK" "$dir/A.BK"

script() {  # saves: how many saves of A.BK after loading BACKUP.BK
    echo "clock 07-04-2026 09:15:00"
    echo "wait 2"
    echo "key Alt-L"
    for ((k = 0; k < $1; k++)); do echo "key Ctrl-S"; echo "line A"; done
    echo "wait 1"
}
script 1 >"$dir/one.kova"
script 60 >"$dir/many.kova"

# What whole saves of that situation write: the first one, and every later
# one (the first writes the beacon log, which keeps only its last 10 lines).
mkdir "$dir/run"
cp "$dir"/{CFIG308.KOV,MAPLIST.map,BACKUP.BK,A.BK} "$dir/run/"
"$kova" --headless --dir "$dir/run" --script "$dir/one.kova" >/dev/null 2>&1 || fail "the save run failed"
cp "$dir/run/A.BK" "$dir/new.BK"
cmp -s "$dir/new.BK" "$dir/old.BK" && fail "the save wrote nothing new"
[ "$(wc -c <"$dir/new.BK")" -gt 30000 ] || fail "the save is not a large one"
script 2 >"$dir/two.kova"
"$kova" --headless --dir "$dir/run" --script "$dir/two.kova" >/dev/null 2>&1 || fail "the run of two saves failed"
cp "$dir/run/A.BK" "$dir/later.BK"

# How long a run of many saves takes, to spread the kills over it.
start=$(date +%s%N)
cp "$dir/old.BK" "$dir/run/A.BK"
"$kova" --headless --dir "$dir/run" --script "$dir/many.kova" >/dev/null 2>&1 || fail "the run of many saves failed"
span_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ $span_ms -ge 1 ] || span_ms=1
cmp -s "$dir/run/A.BK" "$dir/later.BK" || fail "many saves end in another file"

old=0 new=0
for ((t = 1; t <= trials; t++)); do
    cp "$dir/old.BK" "$dir/run/A.BK"
    "$kova" --headless --dir "$dir/run" --script "$dir/many.kova" >/dev/null 2>&1 &
    pid=$!
    ms=$(( (t * 7919) % (span_ms + 5) ))
    sleep "$(printf '0.%03d' "$ms")" 2>/dev/null || sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
    kill -9 $pid 2>/dev/null
    wait $pid 2>/dev/null
    if cmp -s "$dir/run/A.BK" "$dir/old.BK"; then
        old=$((old + 1))
    elif cmp -s "$dir/run/A.BK" "$dir/new.BK" || cmp -s "$dir/run/A.BK" "$dir/later.BK"; then
        new=$((new + 1))
    else
        fail "killed after $ms ms of $span_ms: A.BK is neither the old file nor the new one ($(wc -c <"$dir/run/A.BK") bytes)"
    fi
done
echo "save-crash: $trials kills over $span_ms ms: $old times the old file, $new times the new one"

# No room: every write beyond 8 KB fails (SIGXFSZ ignored, as a full disk
# gives no signal). The old file stays, row 24 says the save failed.
cp "$dir/old.BK" "$dir/run/A.BK"
cat >"$dir/full.kova" <<'SCRIPT'
clock 07-04-2026 09:15:00
wait 2
key Alt-L
key Ctrl-S
line A
wait 2
expect 24 1 "SAVE FAILED: A.BK not written (file too large); old file kept"
SCRIPT
(trap '' XFSZ; ulimit -f 8; exec "$kova" --headless --dir "$dir/run" --script "$dir/full.kova") >"$dir/full.out" 2>&1 ||
    fail "no clear error with the disk full: $(cat "$dir/full.out")"
cmp -s "$dir/run/A.BK" "$dir/old.BK" || fail "the old file was damaged by a save that could not be written"
echo "save-crash: ok"
