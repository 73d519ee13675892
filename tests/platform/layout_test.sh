#!/usr/bin/env bash
# The logic reaches the machine only through the platform interface: SDL and
# POSIX headers may appear only under src/platform/.
set -u
src="$2/src"
pat='#[[:space:]]*include[[:space:]]*[<"](SDL|unistd\.h|termios\.h|fcntl\.h|poll\.h|pthread\.h|netdb\.h|dirent\.h|signal\.h|sys/|arpa/|netinet/)'
hits=$(grep -rnE "$pat" "$src" --include='*.cpp' --include='*.h' | grep -v "^$src/platform/")
if [ -n "$hits" ]; then
    echo "SDL or POSIX headers outside src/platform/:"
    echo "$hits"
    exit 1
fi
echo "layout: ok"
