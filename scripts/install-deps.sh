#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need (as root, else through sudo).
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config git
  zlib1g-dev libssl-dev nlohmann-json3-dev libcurl4-openssl-dev libboost-dev
  libgtest-dev libgmock-dev libbenchmark-dev libmsgpack-cxx-dev libcpp-httplib-dev
  libturbojpeg0-dev libstb-dev libcairo2-dev libsqlite3-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev fonts-dejavu-core xvfb xauth
  # The fuzz targets: Clang with its fuzzer runtime, and Python for their seeds.
  clang libclang-rt-14-dev python3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
