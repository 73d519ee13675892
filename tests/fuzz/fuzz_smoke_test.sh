#!/usr/bin/env bash
# Every fuzz target keeps building and running: the targets are built with
# clang, ASan and UBSan in a build folder of their own beside the program
# (BUILD/fuzz-build, kept between runs) and each runs for a few seconds from
# its seed corpus. New inputs go to a temporary folder, not into the repo.
# Usage: bash fuzz_smoke_test.sh BUILD/kova SOURCE_DIR [SECONDS]
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
secs=${3:-${KOVA_FUZZ_SECONDS:-3}}
command -v clang++ >/dev/null || { echo "fuzz test: clang++ is missing (scripts/install-deps.sh)"; exit 1; }
out=$(dirname "$kova")/fuzz-build
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
if [ ! -f "$out/CMakeCache.txt" ]; then
    cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DKOVA_FUZZ=ON -DKOVA_TESTS=OFF -DKOVA_BENCH=OFF >"$out.log" 2>&1 || { cat "$out.log"; exit 1; }
fi
cmake --build "$out" -j "$jobs" >"$out.log" 2>&1 || { tail -50 "$out.log"; echo "fuzz test: build failed"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
for t in "$src"/fuzz/*_fuzz.cpp; do
    name=$(basename "$t" .cpp)
    corpus=$src/fuzz/corpus/${name%_fuzz}
    [ -d "$corpus" ] || { echo "fuzz test: $name has no seed corpus ($corpus)"; status=1; continue; }
    mkdir -p "$tmp/$name"
    if ! (cd "$tmp" && "$out/fuzz/$name" -max_total_time="$secs" -timeout=10 -rss_limit_mb=1024 \
            -print_final_stats=1 "$tmp/$name" "$corpus" >"$tmp/$name.log" 2>&1); then
        tail -40 "$tmp/$name.log"
        echo "fuzz test: $name failed"
        status=1
        continue
    fi
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$tmp/$name.log" | grep -o '[0-9]*$')
    echo "fuzz test: $name ran $runs inputs in $secs s"
done
exit $status
