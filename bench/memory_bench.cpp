// Heap taken by reading a hostile-shaped message, side by side with msgpack-cxx: the peak heap per
// input byte while a message of 1000 empty maps is read (ours: the records; msgpack-cxx: its zone),
// and the allocations per message of inflating a compressed frame (our compressor, which keeps its
// zlib state and buffer, against a fresh inflate per message).
//
// Every malloc of the process is counted (the program interposes malloc, calloc, realloc and free
// over the C library's), so msgpack-cxx's zone and our shared_ptr blocks are measured alike, by
// their usable size. Sanitizer builds replace the allocator themselves; there the counters read 0.
// Run: memory_bench

#include "bench/BenchMessages.h"

#include "backend/record/MessagePackDeserializer.h"
#include "backend/transport/BrivoMessageCompressor.h"
#include "platform/net/Gzip.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVEL_COUNT_HEAP 0
#else
#define CORVEL_COUNT_HEAP 1
#endif

namespace {

std::atomic<std::int64_t> g_current{0};
std::atomic<std::int64_t> g_peak{0};
std::atomic<std::int64_t> g_allocations{0};

[[maybe_unused]] void Added(void* p) {
    if (!p) return;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto now = g_current.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed) +
                     static_cast<std::int64_t>(malloc_usable_size(p));
    for (auto seen = g_peak.load(std::memory_order_relaxed);
         now > seen && !g_peak.compare_exchange_weak(seen, now, std::memory_order_relaxed);) {
    }
}

[[maybe_unused]] void Removed(void* p) {
    if (p) g_current.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
}

}  // namespace

#if CORVEL_COUNT_HEAP
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
    void* p = __libc_malloc(n);
    Added(p);
    return p;
}
void* calloc(std::size_t count, std::size_t n) {
    void* p = __libc_calloc(count, n);
    Added(p);
    return p;
}
void* realloc(void* old, std::size_t n) {
    Removed(old);
    void* p = __libc_realloc(old, n);
    if (p)
        Added(p);
    else
        Added(old);  // a failed realloc keeps the old block
    return p;
}
void free(void* p) {
    Removed(p);
    __libc_free(p);
}
}
#endif

namespace {

using namespace Corvel;

// {"t": "x", "id": 1, "data": {"rows": [{}, {}, ... 1000 times]}}
std::vector<std::uint8_t> EmptyMaps() {
    msgpack::sbuffer sbuf;
    msgpack::packer<msgpack::sbuffer> pk(sbuf);
    pk.pack_map(3);
    pk.pack(std::string("t"));
    pk.pack(std::string("x"));
    pk.pack(std::string("id"));
    pk.pack(1);
    pk.pack(std::string("data"));
    pk.pack_map(1);
    pk.pack(std::string("rows"));
    pk.pack_array(1000);
    for (int i = 0; i < 1000; ++i) pk.pack_map(0);
    return {reinterpret_cast<const std::uint8_t*>(sbuf.data()),
            reinterpret_cast<const std::uint8_t*>(sbuf.data()) + sbuf.size()};
}

// Runs `read` once per iteration and reports its peak heap (above what was in use before) per
// input byte.
template <class Read>
void PeakPerByte(benchmark::State& state, std::size_t inputBytes, Read&& read) {
    std::int64_t worst = 0;
    for (auto _ : state) {
        const std::int64_t before = g_current.load();
        g_peak.store(before);
        read();
        worst = std::max(worst, g_peak.load() - before);
    }
    state.counters["peak_heap_per_input_byte"] = static_cast<double>(worst) / static_cast<double>(inputBytes);
    state.counters["input_bytes"] = static_cast<double>(inputBytes);
}

void BM_EmptyMapsPeakOurs(benchmark::State& state) {
    const auto bytes = EmptyMaps();
    PeakPerByte(state, bytes.size(), [&] {
        BrivoValue value = MessagePack::MessagePackDeserializer::Parse(bytes);
        benchmark::DoNotOptimize(value);
    });
}

void BM_EmptyMapsPeakMsgpackCxxZone(benchmark::State& state) {
    const auto bytes = EmptyMaps();
    PeakPerByte(state, bytes.size(), [&] {
        msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(handle.get().type);
    });
}

// A compressed 64 KB reply, inflated again and again.
std::vector<std::uint8_t> Deflated() {
    const auto plain = Bench::Received(Bench::MAPS);
    return Gzip::DeflateRaw(plain);
}

template <class Inflate>
void AllocationsPerMessage(benchmark::State& state, Inflate&& inflate) {
    inflate();  // the first message may grow the buffers
    const std::int64_t before = g_allocations.load();
    for (auto _ : state) inflate();
    state.counters["allocations_per_message"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_InflateOurCompressor(benchmark::State& state) {
    const auto deflated = Deflated();
    Brivo::BrivoMessageCompressor compressor;
    AllocationsPerMessage(state, [&] { benchmark::DoNotOptimize(compressor.Decompress(deflated).size()); });
}

void BM_InflateFreshPerMessage(benchmark::State& state) {
    const auto deflated = Deflated();
    AllocationsPerMessage(state, [&] { benchmark::DoNotOptimize(Gzip::InflateRaw(deflated).bytes.size()); });
}

BENCHMARK(BM_EmptyMapsPeakOurs)->Iterations(20);
BENCHMARK(BM_EmptyMapsPeakMsgpackCxxZone)->Iterations(20);
BENCHMARK(BM_InflateOurCompressor);
BENCHMARK(BM_InflateFreshPerMessage);

}  // namespace
