// The desktop front end on the software renderer (SDL's dummy video driver, as the screenshot
// mode runs): one frame of the level view of built-in level 1 (the engine's frame, the walk of the
// UI model into a draw list, both cameras filmed into their textures, the window drawn), against
// the 16 ms a frame may take at 60 frames a second; and the resident memory of the idle window.

#include "apps/frontend/TestScene.h"
#include "apps/game/LevelView.h"
#include "game/level/LevelTuning.h"
#include "platform/engine/World.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

using namespace Corvel;

constexpr int kWidth = 540, kHeight = 960;
constexpr double kFrameBudgetMs = 16;

// VmRSS of this process in megabytes.
double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

struct Scene {
    World world;
    std::unique_ptr<FrontEnd> front;
    LevelView view;
    bool ok = false;

    explicit Scene(benchmark::State& state) {
        EngineLog::SetEcho(false);
        LevelTuning::SetSource([](std::string_view key, bool d) { return key == "picture_zoom" ? true : d; });
        std::string error;
        auto content = LevelContent::LoadBuiltin(world.builtin(), 1, error);
        if (content) front = TestScene::OpenHeadless(world.engine(), kWidth, kHeight, error);
        if (!content || !front) {
            state.SkipWithError(error.c_str());
            return;
        }
        view = LevelView::Build(world.engine(), std::move(*content));
        for (int i = 0; i < 3; ++i) front->Step(1.0 / 60);
        ok = true;
    }
    ~Scene() { LevelTuning::SetSource(nullptr); }
};

// First, so that no other benchmark's memory is counted.
void BM_IdleWindowResidentMemory(benchmark::State& state) {
    Scene scene(state);
    if (!scene.ok) return;
    for (auto _ : state) {
        for (int i = 0; i < 120; ++i) {
            scene.front->Step(1.0 / 60);
            scene.front->Present();
        }
    }
    state.counters["rss_MB"] = ResidentMegabytes();
}
BENCHMARK(BM_IdleWindowResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void LevelViewFrame(benchmark::State& state, float orthographicSize) {
    Scene scene(state);
    if (!scene.ok) return;
    for (auto* camera : scene.view.cameras) camera->orthographicSize = orthographicSize;
    for (auto _ : state) {
        scene.front->Step(1.0 / 60);
        scene.front->Present();
    }
    // Time per frame over the budget (kIsRate divides by the time, kInvert turns it over).
    state.counters["share_of_16ms"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudgetMs / 1000,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LevelViewFrame(benchmark::State& state) { LevelViewFrame(state, 25); }
void BM_LevelViewFrameZoomed(benchmark::State& state) { LevelViewFrame(state, 12.5f); }
BENCHMARK(BM_LevelViewFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelViewFrameZoomed)->Unit(benchmark::kMillisecond);

}  // namespace
