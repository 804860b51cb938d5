#!/usr/bin/env bash
# Builds the fuzz targets with Clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz and runs each for the given time (default 60 s) on its seeds, its dictionary and its
# regression folder:
#   scripts/fuzz.sh [seconds] [target...]        (all targets when none is named)
# FUZZ_RUNS=<n> stops each target after n inputs, or at the time if that comes first (0 s: no time
# limit). A failing input is copied into
# fuzz/regressions/<target>/, where the ordinary test build replays it; the script then fails.
# CORVEL_JOBS caps the build's parallel jobs. Logs: build/fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=${CORVEL_JOBS:-$(nproc)}
all=(msgpack json websocket_frame kcp_engine kcp_connection tables ini preferences brivo_config profile image
     level_file level_catalogue legacy_level appconfig)
# Purchase receipts, once the purchase store is part of the tree.
[ -f platform/sdk/PurchaseReceipt.h ] && all+=(receipt)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

flags=(-G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DCMAKE_CXX_COMPILER=clang++
       -DCORVEL_BUILD_FUZZ=ON -DCORVEL_BUILD_TESTS=OFF -DCORVEL_BUILD_BENCH=OFF -DCORVEL_WARNINGS_AS_ERRORS=OFF)
command -v ccache >/dev/null && flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build/fuzz "${flags[@]}" >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_seeds $(printf 'fuzz_%s ' "${targets[@]}")

dictionary() {
  case "$1" in
    msgpack) echo fuzz/dict/msgpack.dict ;;
    json|brivo_config|profile|preferences|level_catalogue|appconfig|receipt) echo fuzz/dict/json.dict ;;
    websocket_frame) echo fuzz/dict/websocket_frame.dict ;;
    kcp_engine|kcp_connection) echo fuzz/dict/kcp.dict ;;
    tables) echo fuzz/dict/gzip.dict ;;
    ini) echo fuzz/dict/ini.dict ;;
    image|level_file|legacy_level) echo fuzz/dict/jpeg.dict ;;
  esac
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/fuzz/logs
failed=0
for t in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$t
  artifacts=build/fuzz/artifacts/$t/
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts" "fuzz/regressions/$t"
  limit=(-max_total_time="$seconds")
  [ -n "${FUZZ_RUNS:-}" ] && limit+=(-runs="$FUZZ_RUNS")
  dict=$(dictionary "$t")
  args=("${limit[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=131072 -print_final_stats=1
        -artifact_prefix="$artifacts" ${dict:+-dict="$dict"})
  echo "== $t"
  if ! build/fuzz/fuzz/fuzz_"$t" "${args[@]}" "$corpus" build/fuzz/fuzz/seeds/"$t" "fuzz/regressions/$t" \
      >"build/fuzz/logs/$t.log" 2>&1; then
    failed=1
    for a in "$artifacts"*; do
      [ -f "$a" ] && cp "$a" "fuzz/regressions/$t/" && echo "   kept fuzz/regressions/$t/$(basename "$a")"
    done
    tail -n 30 "build/fuzz/logs/$t.log"
  fi
  grep -aE "stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs" "build/fuzz/logs/$t.log" | sed 's/^/   /' || true
done
exit $failed
