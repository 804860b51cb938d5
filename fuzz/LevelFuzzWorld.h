#pragma once
// The test world the level targets run a loader in: a fresh world per input (its data folder is
// the cache), one component to run the loader on, the content root of the loaders, and what the
// loader reported. The loader's own fixed cost, its two 800 x 500 pictures, is allowed on top of
// the input's budget.

#include "fuzz/FuzzGuard.h"
#include "game/app/EventController.h"
#include "game/app/LoaderConfig.h"
#include "game/app/TestLogic.h"
#include "game/level/LevelDataLoader.h"
#include "platform/engine/World.h"
#include "platform/runtime/EngineLog.h"

#include <memory>
#include <string>

namespace Corvel::Fuzz {

inline const std::string kLevelRoot = "http://content.test/vlx/5-9c/";
// Two RGBA pictures of 800 x 500.
inline constexpr std::size_t LEVEL_PICTURES_BYTES = 2u * 800u * 500u * 4u;
// Virtual time a loader may take: its longest wait is the 30 s version catalogue.
inline constexpr double LEVEL_RUN_SECONDS = 40.0;

struct LevelFuzzWorld {
    World world;
    Component& mono = world.engine().CreateObject("Sequencer").AddComponent<Component>();

    LevelFuzzWorld() {
        EngineLog::SetEcho(false);
        EventController::ResetForTesting();
        TestLogic::LoaderConfig = LoaderConfig({kLevelRoot});
        LevelDataLoader::ResetForTesting();
        world.SetFrameStep(Seconds(0.05));
    }
    ~LevelFuzzWorld() { EventController::ResetForTesting(); }

    void Serve(const std::string& url, const std::string& body) { world.http().ScriptText(url, 200, body); }
};

inline std::string BuiltinPicture(int index) {
    return BuiltinFiles(BuiltinFiles::DefaultRoot()).ReadText("img5_1_" + std::to_string(index) + ".jpg").value_or("");
}

}  // namespace Corvel::Fuzz
