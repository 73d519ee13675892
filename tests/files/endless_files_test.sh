#!/usr/bin/env bash
# Files that never end (a symlink to /dev/zero) or hold one line longer
# than any format allows, one row a file: the program reads no more than
# the longest line it takes, names the file and line, and goes on or stops
# as the file's reader says. Bounded by a timeout: a reader that read on
# for ever would hang here.
#   endless_files_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kova-endless.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "endless files: $*"; [ -f "$tmp/out" ] && sed 's/^/  /' "$tmp/out" | head -30; exit 1; }
export SDL_AUDIODRIVER=dummy

# case | file made endless | script after the start (or "exit N" when the start must end) | stderr must hold
cases=(
"configuration from /dev/zero|CFIG308.KOV|exit 1|the configuration cannot be used: line 1 of CFIG308.KOV is longer than 8388608 characters."
"backup from /dev/zero (Alt-L)|BACKUP.BK|key Alt-L
wait 2
expect 25 1 \"BACKUP.BK stopped at line 1\"|"
"track history from /dev/zero (Alt-R)|TK010000.HST|key Alt-R
key f
line TK010000.HST
key Enter
wait 2
expect-not 24 1 \" *** REPLAY\"|"
"traffic file from /dev/zero|traffic.txt|tnc-traffic traffic.txt
wait 5
expect-count BROKEN 0|"
)
n=0
for c in "${cases[@]}"; do
    IFS='|' read -r name file after want <<<"$(printf '%s' "$c" | tr '\n' '\001')"
    after=$(printf '%s' "$after" | tr '\001' '\n')
    want=$(printf '%s' "$want" | tr -d '\001')
    n=$((n + 1))
    d="$tmp/s$n"
    mkdir -p "$d"
    cp "$src/tests/scenarios/ui_quit.files/"* "$d/"
    rm -f "$d/$file"
    ln -s /dev/zero "$d/$file"
    {
        echo "clock 12-23-2026 07:15:00"
        if [ "${after#exit }" != "$after" ]; then
            echo "expect-exit ${after#exit }"
        else
            echo "wait 3"
            printf '%s\n' "$after"
        fi
    } >"$tmp/s$n.kova"
    timeout 120 "$kova" --headless --dir "$d" --script "$tmp/s$n.kova" >"$tmp/out" 2>&1
    code=$?
    [ $code = 124 ] && fail "$name: still reading after 120 s"
    [ $code = 0 ] || fail "$name: the run ended with $code"
    [ -z "$want" ] || grep -qF "kova: $want" "$tmp/out" || fail "$name: stderr lacks \"$want\""
done

# Scripts are read as they are played, a line at a time, each line at most
# 65536 characters.
# case | where the script comes from | exit code | stderr must hold
scripts=(
"script from /dev/zero|zero|2|/dev/zero:1: the line is longer than 65536 characters"
"script file with a line over the bound|long|2|long.kova:3: the line is longer than 65536 characters"
"endless script from a pipe, the program quits|endless|1|:8: wait 1"
"wrong line in a pipe, found when reached|wrong|2|:4: unknown statement 'bogus'"
)
start='clock 12-23-2026 07:15:00\nwait 3\n'
for c in "${scripts[@]}"; do
    IFS='|' read -r name source want_code want <<<"$c"
    n=$((n + 1))
    d="$tmp/s$n"
    mkdir -p "$d"
    cp "$src/tests/scenarios/ui_quit.files/"* "$d/"
    run=(timeout 120 "$kova" --headless --dir "$d" --script)
    case $source in
    zero) "${run[@]}" /dev/zero >"$tmp/out" 2>&1 ;;
    long)
        { printf "$start"; printf 'tnc '; head -c 70000 /dev/zero | tr '\0' x; printf '\nquit\n'; } >"$tmp/long.kova"
        "${run[@]}" "$tmp/long.kova" >"$tmp/out" 2>&1 ;;
    endless) "${run[@]}" <(printf "${start}key Q\nkey Q\nline\nline\n"; yes 'wait 1') >"$tmp/out" 2>&1 ;;
    wrong) "${run[@]}" <(printf "${start}expect-file CFIG308.KOV\nbogus\n") >"$tmp/out" 2>&1 ;;
    esac
    code=$?
    [ $code = 124 ] && fail "$name: still reading after 120 s"
    [ $code = "$want_code" ] || fail "$name: the run ended with $code, not $want_code"
    grep -qF "$want" "$tmp/out" || fail "$name: stderr lacks \"$want\""
    # A wrong script says nothing of the screen.
    [ "$want_code" != 2 ] || ! grep -q -- '--- screen' "$tmp/out" || fail "$name: a screen dump for a wrong script"
done
echo "endless files: $n cases passed"
