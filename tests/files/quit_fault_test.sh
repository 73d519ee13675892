#!/usr/bin/env bash
# The save at quit under faults, one row a fault: what was done, what must
# be on the screen, on stderr and on disk, and the exit code. A failed save
# keeps the program running with its cause and the choice R (again), N
# (another name), Q (quit unsaved, status 1); the TNC's restore commands go
# out after the save in every case.
#   quit_fault_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kova-quitfault.XXXXXX")
trap '[ "${KOVA_KEEP:-0}" = 1 ] || rm -rf "$tmp"' EXIT
fail() { echo "quit faults: $*"; [ -f "$tmp/err" ] && sed 's/^/  /' "$tmp/err"; exit 1; }
export SDL_AUDIODRIVER=dummy
OLD=$' 0             0             0             0 \r\n 45.5  122.5  100 \r\n'

# The keys up to the failed save: Q Q, the beacon answer, the name.
head_keys() {
    printf 'clock 12-23-2026 07:15:00\nwait 2\nkey Q\nkey Q\nline\nwait 1\nline %s\nwait 1\n' "$1"
}

# case | fault | save name | script after the first failure | stderr must hold | file that must be new | exit code
cases=(
"full disk, R, then Q|fsize|BACKUP.BK|expect 25 1 \"BACKUP.BK NOT SAVED: file too large\"
expect 23 2 \"Save failed: R retry, N another name, Q quit without saving? \"
expect-not-sent \"B E 120\"
key x
key R
wait 1
expect 23 2 \"Save failed: R retry\"
key Q
wait 1
expect-sent \"B E 120\"|BACKUP.BK NOT SAVED: file too large; the old file is kept||1"
"name with a slash, then N and a good name|none|sub/X|expect 25 1 \"sub/X.BK NOT SAVED: a file name may not hold \"/\"\"
key N
wait 1
expect 23 2 \"Enter file if other than (sub/X.BK)? \"
line GOOD
wait 2
expect-sent \"B E 120\"|sub/X.BK NOT SAVED: a file name may not hold \"/\"|GOOD.BK|0"
"I/O error on the write, Q|eio|BACKUP.BK|expect 25 1 \"BACKUP.BK NOT SAVED: I/O error\"
key q
wait 1|BACKUP.BK NOT SAVED: I/O error||1"
"read-only file system at the rename, Q|erofs|BACKUP.BK|expect 25 1 \"BACKUP.BK NOT SAVED: read-only file system\"
key Q
wait 1|BACKUP.BK NOT SAVED: read-only file system||1"
"permission denied at the open, Q|eacces|BACKUP.BK|expect 25 1 \"BACKUP.BK NOT SAVED: permission denied\"
key Q
wait 1|BACKUP.BK NOT SAVED: permission denied||1"
"no space left for a while, R saves|enospc-while|BACKUP.BK|expect 25 1 \"BACKUP.BK NOT SAVED: no space left on the disk\"
key R
wait 1|BACKUP.BK NOT SAVED: no space left on the disk|BACKUP.BK|0"
"no space left, Q|enospc|BACKUP.BK|expect 25 1 \"BACKUP.BK NOT SAVED: no space left on the disk\"
key Q
wait 1|BACKUP.BK NOT SAVED: no space left on the disk||1"
)

n=0
for c in "${cases[@]}"; do
    IFS='|' read -r name fault savename after want_err want_file want_code <<<"$(printf '%s' "$c" | tr '\n' '\001')"
    after=$(printf '%s' "$after" | tr '\001' '\n')
    want_code=$(printf '%s' "$want_code" | tr -d '\001')
    n=$((n + 1))
    d="$tmp/s$n"
    mkdir -p "$d"
    cp "$src/tests/scenarios/ui_quit.files/"* "$d/"
    printf '%s' "$OLD" >"$d/BACKUP.BK"
    cp "$d/BACKUP.BK" "$tmp/old.BK"
    { head_keys "$savename"; printf '%s\nexpect-exit %s\n' "$after" "$want_code"; } >"$tmp/s$n.kova"
    temp="$d/.BACKUP.BK.kova-new"
    run=(timeout 120 "$kova" --headless --dir "$d" --script "$tmp/s$n.kova")
    : >"$tmp/out"
    case $fault in
    none) "${run[@]}" >"$tmp/out" 2>"$tmp/err" ;;
    # The limit is the program's alone: its stderr goes through a pipe to a
    # writer outside it.
    fsize) ( ulimit -f 0; trap '' XFSZ; exec "${run[@]}" 2>&1 >/dev/null ) | cat >"$tmp/err"; (exit "${PIPESTATUS[0]}") ;;
    eio) strace -o /dev/null -f -P "$temp" -e trace=write -e inject=write:error=EIO "${run[@]}" >"$tmp/out" 2>"$tmp/err" ;;
    enospc) strace -o /dev/null -f -P "$temp" -e trace=write -e inject=write:error=ENOSPC "${run[@]}" >"$tmp/out" 2>"$tmp/err" ;;
    # The first save's writes (and the trap's repeats of them) fail, the
    # one after R gets through.
    enospc-while) strace -o /dev/null -f -P "$temp" -e trace=write -e inject=write:error=ENOSPC:when=1..60 "${run[@]}" >"$tmp/out" 2>"$tmp/err" ;;
    eacces) strace -o /dev/null -f -P "$temp" -e trace=openat -e inject=openat:error=EACCES "${run[@]}" >"$tmp/out" 2>"$tmp/err" ;;
    erofs) strace -o /dev/null -f -e trace=rename -e inject=rename:error=EROFS "${run[@]}" >"$tmp/out" 2>"$tmp/err" ;;
    esac
    code=$?
    grep -qE '\.kova:[0-9]+: ' "$tmp/out" "$tmp/err" && fail "$name: an expectation failed: $(cat "$tmp/out")"
    # The script checked the program's own exit code (expect-exit).
    [ "$code" = 0 ] || fail "$name: the run ended with $code; $(cat "$tmp/out")"
    grep -qF "kova: $want_err" "$tmp/err" || fail "$name: stderr lacks \"$want_err\""
    if [ "$want_file" = BACKUP.BK ]; then
        cmp -s "$d/BACKUP.BK" "$tmp/old.BK" && fail "$name: BACKUP.BK was not saved"
    else
        cmp -s "$d/BACKUP.BK" "$tmp/old.BK" || fail "$name: BACKUP.BK changed"
    fi
    if [ -n "$want_file" ]; then [ -s "$d/$want_file" ] || fail "$name: no $want_file"; fi
    ls -A "$d" | grep -q kova-new && fail "$name: a temporary file was left behind"
done
echo "quit faults: $n cases passed"
