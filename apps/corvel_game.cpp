// corvel-game: the game in a window. Until the menu exists it opens the level view on its start
// screen: the play button starts the player's level (stored in the preferences), and the levels
// follow one another through the win popup. Without a display it says so in one line, writes
// screenshots of its first frames into a folder that the line names, and ends.
//
//   corvel-game [--screenshots DIR] [--close-after-frames N] [--size WxH] [--accelerated]

#include "apps/frontend/FrontEnd.h"
#include "apps/game/AdPlaceholder.h"
#include "apps/game/CoinCounterView.h"
#include "apps/game/GameServices.h"
#include "apps/game/LevelView.h"
#include "game/app/Currency.h"
#include "game/level/LevelTuning.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/EngineLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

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
    std::cerr << "usage: corvel-game [--screenshots DIR] [--close-after-frames N] [--size WxH] [--accelerated]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace Corvel;
    FrontEndOptions options;
    options.width = 540;
    options.height = 960;
    options.title = "Corvel: find the differences";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--screenshots" && i + 1 < argc) {
            options.screenshotFolder = argv[++i];
        } else if (arg == "--close-after-frames" && i + 1 < argc) {
            options.closeAfterFrames = std::atoi(argv[++i]);
        } else if (arg == "--accelerated") {
            options.accelerated = true;
        } else if (arg == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 || options.width < 64 ||
                options.height < 64)
                return Usage();
        } else {
            return Usage();
        }
    }
    if (!options.screenshotFolder && !HasDisplay()) {
        const auto folder = std::filesystem::absolute(std::filesystem::path(argv[0]).parent_path() / "screenshots");
        std::cout << "No display: writing screenshots of the first frames to " << folder.string() << std::endl;
        options.screenshotFolder = folder;
    }
    if (options.screenshotFolder) setenv("SDL_VIDEODRIVER", "dummy", 1);

    // The window's level view zooms: the zoom switch is on here.
    LevelTuning::SetSource([](std::string_view key, bool defaultValue) { return key == "picture_zoom" ? true : defaultValue; });

    Engine engine;
    std::string error;
    FrontEnd front(engine, options);
    if (!front.Open(error)) {
        std::cerr << "corvel-game: " << error << std::endl;
        return 1;
    }
    GameServices::Add(engine);
    LevelView::Build(engine);
    CoinCounterView::Build(engine);
    // The wallet reads the stored count at its first frame and shows it on the counter.
    Currency::Instance();
    AdPlaceholder::Build(engine);
    const bool window = !options.screenshotFolder;
    const int code = front.Run();
    if (window) EngineLog::Log(engine.IsQuitting() ? "[corvel-game] quit, window closed" : "[corvel-game] window closed");
    return code;
}
