// One level's content: generating it (drawing both pictures, the edits, JPEG coding and the
// self-check) and loading it as the game does (decoding both JPEGs into pictures, reading and
// checking the shapes file, extracting the polygons). The decode is the anchor later level
// loads are held against.
// Run: level_bench [--benchmark_filter=Decode]

#include "apps/levelgen/LevelGenerator.h"
#include "game/app/TestLogic.h"
#include "game/level/LevelDataLoader.h"
#include "game/level/ShapeFile.h"
#include "platform/engine/Texture.h"
#include "platform/engine/World.h"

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

struct Mono : Corvel::Component {};

// One loader's whole load of a cached level, catalogues answered at once. The loader's 0.1 s gaps
// between fetches pass on the world's manual clock, so only the work is measured.
void BM_LoadLevelFromCache(benchmark::State& state) {
    const auto level = LevelGen::GenerateLevel(LEVEL);
    if (!level) {
        state.SkipWithError("level did not generate");
        return;
    }
    Corvel::EngineLog::SetEcho(false);
    Corvel::World world;
    const std::string root = "http://content.bench/vlx/5-9c/";
    TestLogic::LoaderConfig = LoaderConfig({root, root});
    auto names = LevelDataLoader::GetFilesPaths(LEVEL);
    world.data().Write(names[0], level->firstJpeg);
    world.data().Write(names[1], level->secondJpeg);
    world.data().WriteText(names[2], level->shapesJson);
    world.http().ScriptText(root + "images.json", 200, R"({"count": 100})");
    world.http().ScriptText(root + "hashes.json", 200, R"({"4": "a"})");
    world.http().ScriptText(root + "../version.json", 200, R"({"version": 1})");
    auto& mono = world.engine().CreateObject("Sequencer").AddComponent<Mono>();
    for (auto _ : state) {
        LevelDataPtr done;
        auto loader = LevelDataLoader::Create(mono, LEVEL);
        loader->OnLoadColmlete += Corvel::Event<LevelDataLoader*, LevelDataPtr>::Make(
            &done, nullptr, [&](LevelDataLoader*, LevelDataPtr d) { done = std::move(d); });
        loader->StartLoad(LevelDataLoader::LoadType::DEFAULT);
        for (int frame = 0; !done && frame < 10; ++frame) world.RunFrame(Corvel::Seconds(LevelDataLoader::FETCH_GAP_SECONDS));
        if (!done) {
            state.SkipWithError("level did not load");
            return;
        }
        world.log().Clear();
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(BM_LoadLevelFromCache)->Unit(benchmark::kMillisecond);

}  // namespace
