// One level's content: generating it (drawing both pictures, the edits, JPEG coding and the
// self-check) and loading it as the game does (decoding both JPEGs into pictures, reading and
// checking the shapes file, extracting the polygons). The decode is the anchor later level
// loads are held against.
// Run: level_bench [--benchmark_filter=Decode]

#include "apps/levelgen/LevelGenerator.h"
#include "game/level/ShapeFile.h"
#include "platform/engine/Texture.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int LEVEL = 4;

void BM_GenerateLevel(benchmark::State& state) {
    for (auto _ : state) {
        auto level = LevelGen::GenerateLevel(LEVEL);
        benchmark::DoNotOptimize(level);
    }
}
BENCHMARK(BM_GenerateLevel)->Unit(benchmark::kMillisecond);

void BM_DecodeLevel(benchmark::State& state) {
    const auto level = LevelGen::GenerateLevel(LEVEL);
    if (!level) {
        state.SkipWithError("level did not generate");
        return;
    }
    for (auto _ : state) {
        Corvel::Texture2D first, second;
        const bool ok = first.LoadImage(level->firstJpeg) && second.LoadImage(level->secondJpeg);
        auto shapes = ShapeFile::Read(level->shapesJson);
        if (!ok || !shapes) {
            state.SkipWithError("level did not load");
            return;
        }
        for (auto& s : *shapes) s.ExtractPoints();
        benchmark::DoNotOptimize(shapes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(level->firstJpeg.size() + level->secondJpeg.size() +
                                                      level->shapesJson.size()));
}
BENCHMARK(BM_DecodeLevel)->Unit(benchmark::kMillisecond);

}  // namespace
