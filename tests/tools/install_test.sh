#!/usr/bin/env bash
# make install with DESTDIR and PREFIX puts every file in its place; the
# installed program starts (headless) from there; the manual page lists the
# program's own options and keys; make uninstall takes it all away again.
# Usage: install_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
build=$(dirname "$kova")
root=$(mktemp -d "${TMPDIR:-/tmp}/kova-install.XXXXXX")
trap 'rm -rf "$root"' EXIT
fail() { echo "install: $*"; exit 1; }
export SDL_AUDIODRIVER=dummy

make -s -C "$src" install BUILD="$build" JOBS=2 DESTDIR="$root" PREFIX=/opt/kova >"$root/log" 2>&1 ||
    fail "make install failed: $(cat "$root/log")"
p=$root/opt/kova
for f in bin/kova bin/kova-mapgen share/man/man1/kova.1 share/applications/kova.desktop \
    share/icons/hicolor/scalable/apps/kova.svg; do
    [ -f "$p/$f" ] || fail "$f not installed"
done
[ -x "$p/bin/kova" ] && [ -x "$p/bin/kova-mapgen" ] || fail "the programs are not executable"
[ "$(find "$root" -type f ! -name log | wc -l)" -eq 5 ] || fail "other files installed: $(find "$root" -type f)"

# Installed stripped (the build keeps its debug information for the tests):
# well under the 30 MB of the debug build.
readelf -S "$p/bin/kova" | grep -q '\.debug_info' && fail "the installed program has debug information"
readelf -S "$kova" | grep -q '\.debug_info' || fail "the build lost its debug information"
size=$(stat -c %s "$p/bin/kova")
[ "$size" -lt 8000000 ] || fail "the installed program is $size bytes"

# The installed program runs from there.
[ "$("$p/bin/kova" --version)" = "kova 3.08" ] || fail "installed kova --version: $("$p/bin/kova" --version 2>&1)"
"$p/bin/kova-mapgen" --help >/dev/null 2>&1 || fail "installed kova-mapgen does not run"
station=$root/station
mkdir "$station"
cp "$src/tests/scenarios/map_moved_station.files/"* "$station/"
printf 'wait 2\nexpect 12 43 "N0CALL"\nexpect 24 1 "| TNC"\n' >"$root/start.kova"
out=$(cd / && "$p/bin/kova" --headless --dir "$station" --script "$root/start.kova" 2>&1) ||
    fail "the installed program did not start headless: $out"

# The desktop entry and the manual page.
desktop-file-validate "$p/share/applications/kova.desktop" || fail "desktop entry not valid"
grep -qx 'Icon=kova' "$p/share/applications/kova.desktop" || fail "desktop entry names no kova icon"
man=$p/share/man/man1/kova.1
warnings=$(groff -man -ww -z "$man" 2>&1)
[ -z "$warnings" ] || fail "manual page warnings: $warnings"
text=$(groff -man -Tascii -rLL=250n "$man" 2>/dev/null | col -bx | tr -s ' \n' ' ')
while IFS= read -r line; do
    case "$line" in
    "  "*)
        key=$(tr -s ' ' <<<"$line" | sed 's/^ //')
        grep -qF -- "$key" <<<"$text" || fail "manual page lacks the key line: $key"
        ;;
    esac
done < <("$p/bin/kova" --keys)
for opt in $("$p/bin/kova" --help | grep -oE '^  --[a-z0-9-]+' | tr -d ' '); do
    grep -qF -- "$opt" <<<"$text" || fail "manual page lacks the option $opt"
done

make -s -C "$src" uninstall DESTDIR="$root" PREFIX=/opt/kova >/dev/null 2>&1 || fail "make uninstall failed"
left=$(find "$root/opt" -type f)
[ -z "$left" ] || fail "left after uninstall: $left"
echo "install: ok"
