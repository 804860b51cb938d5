// Our MessagePack reader and writer side by side with msgpack-cxx on the same three messages
// (BenchMessages.h): reading into our records against msgpack-cxx's unpacking into its zone, and
// writing against msgpack-cxx packing the same values (byte arrays as arrays of integers).
// Run: msgpack_bench --benchmark_min_time=1 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "bench/BenchMessages.h"

#include "backend/record/MessagePackDeserializer.h"
#include "backend/record/MessagePackSerializerNonAlloc.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Corvel;

void Label(benchmark::State& state, std::size_t bytes) {
    state.SetLabel(Bench::CaseName(static_cast<int>(state.range(0))));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ReadOurs(benchmark::State& state) {
    const auto bytes = Bench::Received(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(MessagePack::MessagePackDeserializer::Parse(bytes));
    Label(state, bytes.size());
}

void BM_ReadMsgpackCxxZone(benchmark::State& state) {
    const auto bytes = Bench::Received(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(handle.get().type);
    }
    Label(state, bytes.size());
}

void BM_WriteOurs(benchmark::State& state) {
    const auto message = Bench::Message(static_cast<int>(state.range(0)));
    MessagePack::MessagePackSerializerNonAlloc writer;
    std::vector<std::uint8_t> buffer;
    std::size_t size = 0;
    for (auto _ : state) {
        size = writer.Serialize(buffer, *message).size();
        benchmark::DoNotOptimize(size);
    }
    Label(state, size);
}

void BM_WriteMsgpackCxx(benchmark::State& state) {
    const BrivoValue message = Bench::Message(static_cast<int>(state.range(0)));
    msgpack::sbuffer sbuf;
    for (auto _ : state) {
        sbuf.clear();
        msgpack::packer<msgpack::sbuffer> pk(sbuf);
        Bench::Pack(pk, message);
        benchmark::DoNotOptimize(sbuf.size());
    }
    Label(state, sbuf.size());
}

// Arg: the case of BenchMessages.h.
BENCHMARK(BM_ReadOurs)->DenseRange(0, 2);
BENCHMARK(BM_ReadMsgpackCxxZone)->DenseRange(0, 2);
BENCHMARK(BM_WriteOurs)->DenseRange(0, 2);
BENCHMARK(BM_WriteMsgpackCxx)->DenseRange(0, 2);

}  // namespace
