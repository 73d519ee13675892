#!/usr/bin/env bash
# The layering rules hold for the tree, and the check fails on each kind of
# breach put into a copy of it.
set -u
root="$2"
check="$root/scripts/check-layers.py"

if ! out=$(python3 "$check" "$root/src"); then
    echo "$out"
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# Each case: the file to append to, the line, and a word the report must carry.
cases=(
    "stations/tables.cpp|#include \"map/plot.h\"|may not include map/"
    "map/plot.cpp|#include \"link/tnc.h\"|may not include link/"
    "link/receive.cpp|#include \"messages/messages.h\"|may not include messages/"
    "base/trap.cpp|#include \"sim/sim_tnc.h\"|may not include sim/"
    "sim/sim_tnc.cpp|#include \"stations/tables.h\"|may not include stations/"
    "platform/screen.cpp|#include \"base/numbers.h\"|may not include base/"
    "stations/tables.cpp|#include <fstream>|only through src/platform/"
    "map/draw.cpp|#include <filesystem>|only through src/platform/"
    "map/mapfile.cpp|FILE* f = fopen(\"x\", \"r\");|only through src/platform/"
    "ui/quit.cpp|std::ifstream in(\"x\");|only through src/platform/"
    "ui/title.cpp|#include <SDL.h>|only through src/platform/"
    "app/ports.cpp|#include <termios.h>|only through src/platform/"
    "instruments/grid.cpp|#include <sys/socket.h>|only through src/platform/"
    "extra/new.cpp|int x;|not in the layer table"
)
for c in "${cases[@]}"; do
    IFS='|' read -r file line word <<<"$c"
    rm -rf "$work/src"
    cp -r "$root/src" "$work/src"
    mkdir -p "$(dirname "$work/src/$file")"
    echo "$line" >>"$work/src/$file"
    if out=$(python3 "$check" "$work/src"); then
        echo "not caught: $line in $file"
        fail=1
    elif ! grep -q "$word" <<<"$out"; then
        echo "caught, but the report does not say \"$word\": $out"
        fail=1
    fi
done

# The machine's own folder may use it.
rm -rf "$work/src"
cp -r "$root/src" "$work/src"
echo '#include <fstream>' >>"$work/src/platform/text.cpp"
if ! out=$(python3 "$check" "$work/src"); then
    echo "platform/ refused its own file streams: $out"
    fail=1
fi

[ $fail = 0 ] && echo "layers: ok, and every breach caught"
exit $fail
