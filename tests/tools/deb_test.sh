#!/usr/bin/env bash
# make deb builds the Debian package: lintian finds no error in it, it holds
# exactly the expected files (the program stripped), its dependencies come
# from the libraries the program links plus the map generator's, and the
# program unpacked from it (dpkg -x) answers --version and starts headless.
# Usage: bash deb_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
build=$(dirname "$kova")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kova-deb.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "deb: $*"; exit 1; }
for t in dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$t" >/dev/null || fail "$t is missing (scripts/install-deps.sh)"
done
export SDL_AUDIODRIVER=dummy

make -s -C "$src" deb BUILD="$build" JOBS=2 DEB_DIR="$tmp/out" >"$tmp/log" 2>&1 || fail "make deb failed: $(cat "$tmp/log")"
debs=("$tmp"/out/kova_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package in $tmp/out: $(ls "$tmp/out")"
deb=${debs[0]}
version=$("$kova" --version | awk '{print $2}')
[ "$(basename "$deb")" = "kova_${version}_$(dpkg --print-architecture).deb" ] || fail "package named $(basename "$deb")"

# lintian: no errors (warnings and notes are allowed).
lintian --no-tag-display-limit "$deb" >"$tmp/lintian" 2>&1
errors=$(grep '^E:' "$tmp/lintian")
[ -z "$errors" ] || fail "lintian errors: $errors"

# The files, and nothing else.
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ {print $6}' | sort >"$tmp/files"
cat >"$tmp/want" <<'LIST'
./usr/bin/kova
./usr/bin/kova-mapgen
./usr/share/applications/kova.desktop
./usr/share/doc/kova/changelog.gz
./usr/share/doc/kova/copyright
./usr/share/icons/hicolor/scalable/apps/kova.svg
./usr/share/man/man1/kova.1.gz
LIST
diff "$tmp/want" "$tmp/files" >"$tmp/diff" || fail "files differ from the expected ones: $(cat "$tmp/diff")"
links=$(dpkg-deb -c "$deb" | awk '$1 ~ /^l/ {print $6, $7, $8}')
[ "$links" = "./usr/share/man/man1/kova-mapgen.1.gz -> kova.1.gz" ] || fail "links: $links"

# Dependencies: the libraries' packages found by the lookup, the generator's by name.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libsdl2 libxml2 libpng zlib1g libc6 python3 gmt gmt-gshhg console-data; do
    grep -qE "(^|, )$p[-0-9a-z.]*( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
grep -q "python3-pyosmium" <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks python3-pyosmium"
grep -q "GPL-3+" <<<"$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/kova/copyright)" ||
    fail "the copyright file names no GPL-3+"

# The program from the package: stripped, small, and it runs.
root=$tmp/root
dpkg -x "$deb" "$root"
exe=$root/usr/bin/kova
readelf -S "$exe" | grep -q '\.debug_info' && fail "the packaged program has debug information"
size=$(stat -c %s "$exe")
[ "$size" -lt 8000000 ] || fail "the packaged program is $size bytes"
[ "$("$exe" --version)" = "kova $version" ] || fail "--version: $("$exe" --version 2>&1)"
head -1 "$root/usr/bin/kova-mapgen" | grep -qx '#!/usr/bin/python3' || fail "kova-mapgen does not name Debian's python"
"$root/usr/bin/kova-mapgen" --help >/dev/null 2>&1 || fail "the packaged kova-mapgen does not run"
station=$tmp/station
mkdir "$station"
cp "$src/tests/scenarios/map_moved_station.files/"* "$station/"
printf 'wait 2\nexpect 12 43 "N0CALL"\nexpect 24 1 "| TNC"\n' >"$tmp/start.kova"
out=$(cd / && "$exe" --headless --dir "$station" --script "$tmp/start.kova" 2>&1) ||
    fail "the packaged program did not start headless: $out"
echo "deb: ok ($(basename "$deb"), $((size / 1024)) kB program)"
