#!/usr/bin/env bash
# Installs what is missing, builds the game in Release and opens it in a window (with no display,
# it writes screenshots of its first frames and says where). Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVEL_BUILD_TESTS=OFF -DCORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target corvel-game
exec build/release/apps/corvel-game "$@"
