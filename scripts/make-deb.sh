#!/usr/bin/env bash
# Builds the Debian package of KOVA from a build folder: kova (stripped),
# kova-mapgen, the manual page, the desktop entry and its icon, the
# copyright file and the changelog, installed into /usr. The run-time
# dependencies of the program come from the shared-library lookup
# (dpkg-shlibdeps); the map generator's are added by name.
#     scripts/make-deb.sh BUILD [DIR]   (writes DIR/kova_VERSION_ARCH.deb; DIR: BUILD)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
outdir=${2:-$build}
kova=$build/kova
[ -x "$kova" ] || { echo "make-deb: no program $kova (make build first)" >&2; exit 1; }
version=$("$kova" --version | awk '{print $2}')
arch=$(dpkg --print-architecture)
mkdir -p "$outdir"
outdir=$(cd "$outdir" && pwd)
stage=$(mktemp -d "$outdir/.kova-deb.XXXXXX")
trap 'rm -rf "$stage"' EXIT
root=$stage/root
mkdir -p "$root"

# The files, as make install puts them, into /usr.
make -s -C "$src" install BUILD="$build" DESTDIR="$root" PREFIX=/usr >/dev/null
# Debian's python, which has Debian's modules (pyosmium).
sed -i '1s|^#!/usr/bin/env python3$|#!/usr/bin/python3|' "$root/usr/bin/kova-mapgen"
gzip -9n "$root/usr/share/man/man1/kova.1"
# The page tells of kova-mapgen too.
ln -s kova.1.gz "$root/usr/share/man/man1/kova-mapgen.1.gz"
doc=$root/usr/share/doc/kova
install -d -m 755 "$doc"
install -m 644 "$src/packaging/debian/copyright" "$doc/copyright"
gzip -9nc "$src/packaging/debian/changelog" >"$doc/changelog.gz"
chmod 644 "$doc/changelog.gz"
find "$root" -type d -exec chmod 755 {} +

# The libraries the program links: dpkg-shlibdeps reads them from the ELF
# file and names the packages that hold them.
mkdir -p "$stage/debian"
printf 'Source: kova\n\nPackage: kova\nArchitecture: any\n' >"$stage/debian/control"
shlibs=$(cd "$stage" && dpkg-shlibdeps -O -e root/usr/bin/kova 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || { echo "make-deb: dpkg-shlibdeps found no libraries" >&2; exit 1; }

size=$(du -sk --apparent-size "$root" | cut -f1)
mkdir -p "$root/DEBIAN"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" -e "s/@SHLIBS@/$shlibs/" \
    "$src/packaging/debian/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -exec md5sum {} + | sort -k2) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

out=$outdir/kova_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$out" >/dev/null
echo "make-deb: $out"
