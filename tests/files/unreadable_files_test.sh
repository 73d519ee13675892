#!/usr/bin/env bash
# Files and folders that are there but cannot be read, one row a fault:
# what was done, what must be on stderr, the exit code, and that the file
# is left as it was. A missing file is another matter (the first run, the
# map generator's command); an unreadable one is named with its cause.
#   unreadable_files_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kova-unreadable.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "unreadable files: $*"; [ -f "$tmp/err" ] && sed 's/^/  /' "$tmp/err" | head -20; exit 1; }
export SDL_AUDIODRIVER=dummy

# case | fault (strace injection on the path, or none) | path | --dir | stderr must hold | exit code
cases=(
"configuration unreadable|openat:error=EACCES|CFIG308.KOV|station|CFIG308.KOV in the station directory STATION cannot be read: permission denied|1"
"configuration with an I/O error|openat:error=EIO|CFIG308.KOV|station|CFIG308.KOV in the station directory STATION cannot be read: I/O error|1"
"map list unreadable|openat:error=EACCES|MAPLIST.map|station|MAPLIST.map in the station directory STATION cannot be read: permission denied.|1"
"station directory unreadable|openat:error=EACCES|.|station|--dir STATION: cannot be read (permission denied)|2"
"--dir names a file|none||/etc/passwd|--dir /etc/passwd: not a directory|2"
"--dir missing|none||/nonexistent/kova|--dir /nonexistent/kova: no such directory (make it first: mkdir -p /nonexistent/kova)|2"
)
n=0
for c in "${cases[@]}"; do
    IFS='|' read -r name fault path dir want code_want <<<"$c"
    n=$((n + 1))
    d="$tmp/s$n"
    mkdir -p "$d"
    cp "$src/tests/scenarios/ui_quit.files/"* "$d/"
    cp "$d/CFIG308.KOV" "$tmp/old.kov"
    [ "$dir" = station ] && dir=$d
    want=${want//STATION/$d}
    # The program ends by itself at start-up with its code (expect-exit);
    # a refused command line ends before the script with 2.
    printf 'clock 12-23-2026 07:15:00\nexpect-exit %s\n' "$code_want" >"$tmp/run.kova"
    run=(timeout 60 "$kova" --headless --dir "$dir" --script "$tmp/run.kova")
    if [ "$fault" = none ]; then
        "${run[@]}" >/dev/null 2>"$tmp/err"
    else
        target=$d/$path
        [ "$path" = . ] && target=$d
        strace -o /dev/null -f -P "$target" -e trace=openat -e inject="$fault" "${run[@]}" >/dev/null 2>"$tmp/err"
    fi
    code=$?
    outer=0
    [ "$code_want" = 2 ] && outer=2
    [ "$code" = "$outer" ] || fail "$name: exit $code, not $outer (the program's own code expected: $code_want)"
    grep -qF -- "kova: $want" "$tmp/err" || fail "$name: stderr lacks \"$want\""
    grep -q "Make the maps\|mapgen" "$tmp/err" && fail "$name: the map generator was suggested"
    cmp -s "$d/CFIG308.KOV" "$tmp/old.kov" || fail "$name: the configuration changed"
done
echo "unreadable files: $n cases passed"
