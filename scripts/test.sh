#!/usr/bin/env bash
# Installs what is missing, checks the include direction, builds everything with AddressSanitizer
# and UndefinedBehaviorSanitizer and runs every test; meanwhile builds the concurrency tests and the
# runtime, network and transport tests with ThreadSanitizer, and then runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The include direction first: a layering fault fails at once, before the long build.
bash scripts/check-includes.sh
rm -f build/asan/ctest.log build/tsan/ctest.log
# CORVEL_JOBS caps the parallel jobs where several builds share one machine.
jobs=${CORVEL_JOBS:-$(nproc)}
# No optimisation and line tables only: the sanitizer builds compile several times faster that way
# (the WebSocket code is template-heavy), and the tests are bound by I/O, not by CPU. The debug
# sections are compressed (-gz): the builds take a third of the disk.
build_flags=(-G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1 -gz")
# Where ccache is installed, builds in several checkouts of the tree share their objects.
command -v ccache >/dev/null && build_flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake -S . -B build/asan "${build_flags[@]}" -DCORVEL_SANITIZE=address >/dev/null
cmake --build build/asan -j "$jobs"

# The ThreadSanitizer build (the concurrency tests and the runtime, network and transport
# folders: the test executables marked TSAN in their CMakeLists) runs beside the ASan tests, at a
# lower priority: those wait on sockets and clocks more than on the processor.
cmake -S . -B build/tsan "${build_flags[@]}" -DCORVEL_SANITIZE=thread -DCORVEL_BUILD_BENCH=OFF >/dev/null
setsid -w nice -n 10 cmake --build build/tsan -j "$jobs" --target tsan_tests >build/tsan/build.log 2>&1 &
tsan_build=$!
trap 'kill -- -"$tsan_build" 2>/dev/null || true' EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan -j "$jobs" --output-on-failure --no-tests=error | tee build/asan/ctest.log

# Each fuzz target for a few seconds (Clang build in build/fuzz): what a fuzzer once found stays
# found, and a new fault in a decoder shows up here; the replays above ran the kept inputs.
CORVEL_JOBS=$jobs bash scripts/fuzz.sh 5

if ! wait "$tsan_build"; then
  cat build/tsan/build.log
  exit 1
fi
trap - EXIT
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-suppressions.txt"
ctest --test-dir build/tsan -j "$jobs" -L "$(cat build/tsan/tsan-labels.txt)" --output-on-failure --no-tests=error | tee build/tsan/ctest.log

# One closing line over both runs (ctest fails the script above when any test fails).
count() { sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$1" 2>/dev/null | tail -n 1; }
asan=$(count build/asan/ctest.log)
tsan=$(count build/tsan/ctest.log)
echo "tests: $(( ${asan:-0} + ${tsan:-0} )) passed, 0 failed"

