// The game program's start: from nothing to the main menu, and the resident memory of the game
// once a level is in play. Each iteration runs in a child process of its own (the game keeps
// process-wide state), which reports its figures back through a pipe.
//
// - BM_BareEngineStart (the anchor): the engine host made and one frame run.
// - BM_StartToMenu/headless: the headless program's path (the host's services, the loader and
//   main scenes) until the menu is on screen.
// - BM_StartToMenu/window: the same with the window's front end drawing each frame (SDL's dummy
//   video driver, the software renderer), the path of the window and of its screenshots.
// Frames are stepped back to back with a 1/60 s step: the configured waits of the start (the
// scene load's frames, the loader's wait for the remote configuration) pass in game time, so
// what is measured is the work beyond them. No server is configured or started: the menu does
// not wait for one.
//
// Counters of the window case: rss_menu_MB at the menu, rss_level_MB with level 1 in play.

#include "apps/frontend/FrontEnd.h"
#include "apps/game/GameServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TempFolder.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiScreen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Corvel;
using Clock = std::chrono::steady_clock;

// The menu waits for the remote configuration, whose answer comes in real time.
constexpr std::chrono::seconds MENU_LIMIT{20};
constexpr int LEVEL_FRAMES = 300;  // after the play button: the shutter, the level's start

struct Figures {
    double seconds = -1;  // to the menu; below 0 when it did not come
    double rssMenuMb = 0, rssLevelMb = 0;
};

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

enum class Path { Bare, Headless, Window };

// Runs in the child: the measured start, from the first service made.
Figures StartGame(Path path) {
    Figures figures;
    EngineLog::SetEcho(false);
    const auto start = Clock::now();
    if (path == Path::Bare) {
        Engine engine;
        engine.RunFrame(Seconds(1.0 / 60));
        figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return figures;
    }
    const bool window = path == Path::Window;
    Engine engine(GameServices::ProgramHost(window ? GameServices::Clocking::RealTime : GameServices::Clocking::Stepped));
    if (!window) GameServices::UseWallClockForTimers();
    std::unique_ptr<FrontEnd> front;
    if (window) {
        FrontEndOptions options;
        options.width = 540;
        options.height = 960;
        front = std::make_unique<FrontEnd>(engine, options);
        std::string error;
        if (!front->Open(error)) return figures;
    } else {
        UiScreen::Of(engine).SetSize({540, 960});
    }
    GameServices::BuildScenes(engine);
    auto step = [&] {
        if (front) {
            front->Step(1.0 / 60);
            front->Present();
        } else {
            UiLayout::Apply(engine);
            engine.RunFrame(Seconds(1.0 / 60));
        }
    };
    while (!engine.Find("Menu") && Clock::now() - start < MENU_LIMIT) step();
    if (!engine.Find("Menu")) return figures;
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.rssMenuMb = ResidentMegabytes();
    for (auto* button : engine.FindAllOfType<Button>())
        if (button->gameObject().Name() == "Play") button->Press();
    for (int frame = 0; frame < LEVEL_FRAMES; ++frame) step();
    figures.rssLevelMb = ResidentMegabytes();
    return figures;
}

Figures InChild(Path path) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        const Figures figures = StartGame(path);
        (void)!::write(out[1], &figures, sizeof figures);
        ::_exit(0);
    }
    ::close(out[1]);
    Figures figures;
    if (::read(out[0], &figures, sizeof figures) != sizeof figures) figures.seconds = -1;
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return figures;
}

void Run(benchmark::State& state, Path path) {
    // A data folder of the benchmark's, the sources' remote configuration, no display.
    TempFolder data;
    ::setenv("CORVEL_DATA_DIR", data.Path().c_str(), 1);
    ::setenv("CORVEL_REMOTE_CONFIG_FILE", CORVEL_SOURCE_DIR "/server/remote_config.json", 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    double rssMenu = 0, rssLevel = 0;
    for (auto _ : state) {
        const Figures figures = InChild(path);
        if (figures.seconds < 0) {
            state.SkipWithError("the menu did not come");
            return;
        }
        state.SetIterationTime(figures.seconds);
        rssMenu = std::max(rssMenu, figures.rssMenuMb);
        rssLevel = std::max(rssLevel, figures.rssLevelMb);
    }
    if (path == Path::Window) {
        state.counters["rss_menu_MB"] = rssMenu;
        state.counters["rss_level_MB"] = rssLevel;
    }
}

void BM_BareEngineStart(benchmark::State& state) { Run(state, Path::Bare); }
void BM_StartToMenu_Headless(benchmark::State& state) { Run(state, Path::Headless); }
void BM_StartToMenu_Window(benchmark::State& state) { Run(state, Path::Window); }

}  // namespace

BENCHMARK(BM_BareEngineStart)->Name("BM_BareEngineStart")->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToMenu_Headless)->Name("BM_StartToMenu/headless")->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToMenu_Window)->Name("BM_StartToMenu/window")->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
