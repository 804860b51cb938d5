// corvel-game: the game: the loader scene, then the main menu and the levels. In a window it
// first starts the local stand-in server when no server is configured and none is running, and
// stops it when the game quits. Without a display it says so in one line, writes screenshots of
// its first frames (the loader, then the menu) into a folder that the line names, and ends.
// Headless, it plays a script on the engine host without a window (see HeadlessScript).
//
//   corvel-game [--screenshots DIR] [--close-after-frames N] [--size WxH] [--accelerated]
//   corvel-game --headless --script FILE [--size WxH] [--speed X]
//
// --speed: game seconds per real second for the headless run (1 by default; 0: as fast as the
// frames go).
//
// Exit status: 0 when the game ended well (headless: every step of the script passed), 1 when
// it could not start or a step failed, 2 for a bad command line or a script it cannot read.

#include "apps/frontend/FrontEnd.h"
#include "apps/game/GameServices.h"
#include "apps/game/HeadlessRunner.h"
#include "apps/game/HeadlessScript.h"
#include "apps/game/LocalServerLauncher.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiScreen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace {

using namespace Corvel;

// How often the program looks whether the server it started is still there (real seconds).
constexpr double SERVER_POLL_SECONDS = 1.0;

bool HasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int Usage() {
    std::cerr << "usage: corvel-game [--screenshots DIR] [--close-after-frames N] [--size WxH] [--accelerated]\n"
                 "       corvel-game --headless --script FILE [--size WxH] [--speed X]\n";
    return 2;
}

std::filesystem::path ProgramPath(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::absolute(argv0) : self;
}

// Looks after the server the program started, once a second of real time, for as long as the
// engine runs.
void WatchServer(Engine& engine, LocalServerLauncher& launcher) {
    engine.After(Seconds(SERVER_POLL_SECONDS), [&engine, &launcher] {
        launcher.Poll();
        if (launcher.Running()) WatchServer(engine, launcher);
    });
}

void StartServer(LocalServerLauncher& launcher, const char* argv0) {
    std::string error;
    if (!launcher.StartIfNeeded(ProgramPath(argv0), error))
        EngineLog::Error("[corvel-game] cannot start the local server: " + error + "; playing without one");
}

// The end of a run: the game hears that it quits, what it stored reaches the disk, and the
// server it started stops.
void Finish(Engine& engine, LocalServerLauncher& launcher) {
    if (!engine.IsQuitting()) engine.Quit();
    if (!engine.Prefs().Save()) EngineLog::Error("[corvel-game] cannot save the preferences");
    launcher.Stop();
    // No frame runs from here on: a backend worker still handing a late server message to the
    // main thread is released now, or the worker pool's join at exit would wait for it forever.
    Dispatcher::Main().Shutdown();
}

int RunHeadless(const std::string& scriptPath, int width, int height, double speed, const char* argv0) {
    const auto script = HeadlessScript::Load(scriptPath);
    if (!script.ok()) {
        std::cerr << "corvel-game: " << scriptPath << ": " << script.error << std::endl;
        return 2;
    }
    LocalServerLauncher launcher;
    StartServer(launcher, argv0);
    Engine engine(GameServices::ProgramHost(GameServices::Clocking::Stepped));
    GameServices::UseWallClockForTimers();
    UiScreen::Of(engine).SetSize({static_cast<float>(width), static_cast<float>(height)});
    GameServices::BuildScenes(engine);
    if (launcher.Running()) WatchServer(engine, launcher);
    HeadlessRunner::Options pace;
    pace.speed = speed;
    HeadlessRunner runner(
        engine,
        [&engine](double dt) {
            UiLayout::Apply(engine);
            engine.RunFrame(Seconds(dt));
        },
        pace);
    const int code = runner.Run(script.steps);
    if (code != 0) {
        std::cerr << "corvel-game: " << scriptPath << ": " << runner.Error() << std::endl;
    } else {
        EngineLog::Log("[corvel-game] script done: " + std::to_string(script.steps.size()) + " steps");
    }
    Finish(engine, launcher);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    FrontEndOptions options;
    options.width = 540;
    options.height = 960;
    options.title = "Corvel: find the differences";
    bool headless = false;
    std::optional<std::string> script;
    std::optional<double> speed;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--screenshots" && i + 1 < argc) {
            options.screenshotFolder = argv[++i];
        } else if (arg == "--close-after-frames" && i + 1 < argc) {
            options.closeAfterFrames = std::atoi(argv[++i]);
        } else if (arg == "--accelerated") {
            options.accelerated = true;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--script" && i + 1 < argc) {
            script = argv[++i];
        } else if (arg == "--speed" && i + 1 < argc) {
            char* end = nullptr;
            speed = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(*speed >= 0 && *speed <= 1000)) return Usage();
        } else if (arg == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 || options.width < 64 ||
                options.height < 64)
                return Usage();
        } else {
            return Usage();
        }
    }
    if (headless != script.has_value() || (!headless && speed) ||
        (headless && (options.screenshotFolder || options.closeAfterFrames || options.accelerated)))
        return Usage();
    if (headless) return RunHeadless(*script, options.width, options.height, speed.value_or(1.0), argv[0]);

    if (!options.screenshotFolder && !HasDisplay()) {
        const auto folder = std::filesystem::absolute(std::filesystem::path(argv[0]).parent_path() / "screenshots");
        std::cout << "No display: writing screenshots of the first frames to " << folder.string() << std::endl;
        options.screenshotFolder = folder;
    }
    const bool window = !options.screenshotFolder;
    if (!window) setenv("SDL_VIDEODRIVER", "dummy", 1);

    // A screenshot run lasts a second: it plays without the server rather than start one (whose
    // first start generates the level content) only to stop it again.
    LocalServerLauncher launcher;
    if (window) StartServer(launcher, argv[0]);
    Engine engine(GameServices::ProgramHost(GameServices::Clocking::RealTime));
    std::string error;
    FrontEnd front(engine, options);
    if (!front.Open(error)) {
        std::cerr << "corvel-game: " << error << std::endl;
        launcher.Stop();
        return 1;
    }
    GameServices::BuildScenes(engine);
    if (launcher.Running()) WatchServer(engine, launcher);
    const int code = front.Run();
    if (window) EngineLog::Log(engine.IsQuitting() ? "[corvel-game] quit, window closed" : "[corvel-game] window closed");
    Finish(engine, launcher);
    return code;
}
