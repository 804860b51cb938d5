#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test; then builds the concurrency tests with ThreadSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
rm -f build/asan/ctest.log build/tsan/ctest.log
jobs=$(nproc)
# No optimisation and line tables only: the sanitizer builds compile several times faster that way
# (the WebSocket code is template-heavy), and the tests are bound by I/O, not by CPU.
build_flags=(-G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1")

cmake -S . -B build/asan "${build_flags[@]}" -DCORVEL_SANITIZE=address >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan -j "$jobs" --output-on-failure --no-tests=error | tee build/asan/ctest.log

cmake -S . -B build/tsan "${build_flags[@]}" -DCORVEL_SANITIZE=thread -DCORVEL_BUILD_BENCH=OFF >/dev/null
# Read the whole target list first: with pipefail, grep -q quitting early could make the listing
# die of SIGPIPE and hide a target that exists.
targets=$(cmake --build build/tsan --target help)
if grep -q '^concurrency_tests:' <<<"$targets"; then
  cmake --build build/tsan -j "$jobs" --target concurrency_tests
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-suppressions.txt
  ctest --test-dir build/tsan -j "$jobs" -L '^tests\.concurrency$' --output-on-failure --no-tests=error | tee build/tsan/ctest.log
fi

# One closing line over both runs (ctest fails the script above when any test fails).
count() { sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$1" 2>/dev/null | tail -n 1; }
asan=$(count build/asan/ctest.log)
tsan=$(count build/tsan/ctest.log)
echo "tests: $(( ${asan:-0} + ${tsan:-0} )) passed, 0 failed"

