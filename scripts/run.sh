#!/usr/bin/env bash
# Installs what is missing, builds the game and the local server in Release and opens the game in
# a window, which starts the server beside it when none is configured or running (with no
# display, it writes screenshots of its first frames and says where). Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVEL_BUILD_TESTS=OFF -DCORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target corvel-game corvel-local-server
exec build/release/apps/corvel-game "$@"
