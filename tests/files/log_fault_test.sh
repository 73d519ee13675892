#!/usr/bin/env bash
# The track history and beacon log under a full disk, one row a fault: the
# writes of the first minutes fail, later ones have room. Every beacon line
# and every move heard is on disk at the end, none twice in one file; while
# lines wait, row 25 names the cause; no file is left empty.
#   log_fault_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kova-logfault.XXXXXX")
trap '[ "${KOVA_KEEP:-0}" = 1 ] || rm -rf "$tmp"' EXIT
fail() { echo "log faults: $*"; [ -f "$tmp/out" ] && sed 's/^/  /' "$tmp/out" | head -60; exit 1; }
export SDL_AUDIODRIVER=dummy

# 150 new beacon texts and 250 moves of 5 stations over four minutes.
python3 - "$tmp/traffic.txt" <<'PY'
import sys
out = []
t = 1.0
for k in range(250):
    s = k % 5
    lat = 4530.00 + (k // 5) * 0.5          # every report a move well past the filter
    out.append("%.1f MOV%d>KOVA:!%07.2fN/12230.00W>mover %d" % (t, s, lat, k))
    t += 0.4
    if k < 150:
        out.append("%.1f B%03d>KOVA:>beacon text %d" % (t, k, k))
        t += 0.4
open(sys.argv[1], "w").write("\n".join(out) + "\n")
PY

# case | fault | row-25 text while lines wait
cases=(
"no space for the first writes|enospc|NOT WRITTEN: no space left on the disk"
"I/O errors for the first writes|eio|NOT WRITTEN: I/O error"
"no space for the first opens|open-enospc|NOT WRITTEN: no space left on the disk"
"no fault|none|"
)
n=0
for c in "${cases[@]}"; do
    IFS='|' read -r name fault notice <<<"$c"
    n=$((n + 1))
    d="$tmp/s$n"
    mkdir -p "$d"
    cp "$src/tests/scenarios/lists_pages.files/CFIG308.KOV" "$src/tests/scenarios/lists_pages.files/MAPLIST.map" "$d/"
    cp "$tmp/traffic.txt" "$d/"
    {
        echo "clock 12-24-2026 15:30:00"
        echo "wait 2"
        echo "tnc-traffic traffic.txt"
        # The beacon log's first flush (at 99 lines) fails.
        [ -n "$notice" ] && echo "within 120 expect 25 1 \"BL241531.LOG $notice; 99 lines wait\""
        echo "wait 240"
        echo "key Ctrl-S"
        echo "line SITE1"
        echo "wait 2"
        echo "key Q"
        echo "key Q"
        echo "line"
        echo "line"
        echo "wait 2"
        echo "expect-exit 0"
    } >"$tmp/s$n.kova"
    run=(timeout 120 "$kova" --headless --dir "$d" --script "$tmp/s$n.kova")
    paths=()
    for m in 30 31 32 33 34 35; do paths+=(-P "$d/TK2415$m.HST" -P "$d/BL2415$m.LOG"); done
    case $fault in
    none) "${run[@]}" >"$tmp/out" 2>&1 ;;
    enospc) strace -o /dev/null -f "${paths[@]}" -e trace=write -e inject=write:error=ENOSPC:when=1..2 "${run[@]}" >"$tmp/out" 2>&1 ;;
    open-enospc) strace -o /dev/null -f "${paths[@]}" -e trace=openat -e inject=openat:error=ENOSPC:when=1..2 "${run[@]}" >"$tmp/out" 2>&1 ;;
    eio) strace -o /dev/null -f "${paths[@]}" -e trace=write -e inject=write:error=EIO:when=1..2 "${run[@]}" >"$tmp/out" 2>&1 ;;
    esac
    [ $? = 0 ] || fail "$name: the run failed"
    # A minute whose first write failed leaves no empty file behind.
    for f in "$d"/TK*.HST "$d"/BL*.LOG; do
        [ ! -e "$f" ] || [ -s "$f" ] || fail "$name: $(basename "$f") was left empty"
    done
    # Every beacon text once in the union; no line twice within one log
    # file. A track file may repeat a line only in its snapshot (the 5
    # stations where they stood when it began): at most 5 lines more than
    # the 250 moves a file.
    tk_files=$(ls "$d"/TK*.HST | wc -l)
    tk_lines=$(cat "$d"/TK*.HST | wc -l)
    [ "$tk_lines" -le $((250 + 5 * tk_files)) ] || fail "$name: $tk_lines track lines in $tk_files files"
    for f in "$d"/BL*.LOG; do
        [ -f "$f" ] || continue
        dups=$(tr -d '\r' <"$f" | sort | uniq -d | head -3)
        [ -z "$dups" ] || fail "$name: $(basename "$f") holds lines twice: $dups"
    done
    got=$(cat "$d"/BL*.LOG | tr -d '\r' | grep -o 'beacon text [0-9]*' | sort -u | wc -l)
    [ "$got" = 150 ] || fail "$name: $got of 150 beacon texts on disk"
    got=$(cat "$d"/TK*.HST | tr -d '\r' | grep -o 'mover [0-9]*' | sort -u | wc -l)
    [ "$got" = 250 ] || fail "$name: $got of 250 moves on disk"
done
echo "log faults: $n cases passed"
