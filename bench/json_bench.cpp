// The record's own JSON reader and writer side by side with nlohmann-json on the JSON forms of
// the three messages of BenchMessages.h (byte arrays as arrays of numbers): parsing the text into
// records against nlohmann::json::parse, and writing records against dumping the same json value.
// Run: json_bench --benchmark_min_time=1 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "bench/BenchMessages.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Corvel;

std::string Text(int which) { return Bench::Message(which)->ToJSONString(); }

void Label(benchmark::State& state, std::size_t bytes) {
    state.SetLabel(Bench::CaseName(static_cast<int>(state.range(0))));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_JsonReadOurs(benchmark::State& state) {
    const std::string text = Text(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(BrivoObject::FromJSONString(text));
    Label(state, text.size());
}

void BM_JsonReadNlohmann(benchmark::State& state) {
    const std::string text = Text(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    Label(state, text.size());
}

void BM_JsonWriteOurs(benchmark::State& state) {
    const auto message = Bench::Message(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        size = message->ToJSONString().size();
        benchmark::DoNotOptimize(size);
    }
    Label(state, size);
}

void BM_JsonWriteNlohmann(benchmark::State& state) {
    const nlohmann::json value = Bench::ToNlohmann(Bench::Message(static_cast<int>(state.range(0))));
    std::size_t size = 0;
    for (auto _ : state) {
        size = value.dump().size();
        benchmark::DoNotOptimize(size);
    }
    Label(state, size);
}

BENCHMARK(BM_JsonReadOurs)->DenseRange(0, 2);
BENCHMARK(BM_JsonReadNlohmann)->DenseRange(0, 2);
BENCHMARK(BM_JsonWriteOurs)->DenseRange(0, 2);
BENCHMARK(BM_JsonWriteNlohmann)->DenseRange(0, 2);

}  // namespace
