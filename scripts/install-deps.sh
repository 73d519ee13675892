#!/usr/bin/env bash
# Installs the Debian packages KOVA needs to build, test and run the demo.
# Idempotent: asks apt only for what is missing.
set -euo pipefail

PKGS=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  console-data
  xvfb xauth xdotool imagemagick x11-utils libxtst-dev
  xfonts-base
  socat python3 strace
  libxml2-dev libxml2-utils
  direwolf multimon-ng
  gpsd gpsd-clients
  clang
  gmt gmt-gshhg gmt-dcw
  python3-pyosmium osmium-tool
  tzdata
  desktop-file-utils
  dpkg-dev lintian binutils
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
