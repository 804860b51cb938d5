// One level's three files from a content root (two JPEG pictures and the shapes file), read
// by the level loader as it reads them in the game: a load ends in exactly one report.

#include "fuzz/FuzzInput.h"
#include "fuzz/LevelFuzzWorld.h"

#include <cstdint>
#include <span>

using namespace Corvel;
using namespace Corvel::Fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = SplitParts(std::span(data, size), 3);
    LevelFuzzWorld rig;
    rig.world.prefs().SetInt(LevelDataLoader::LEVEL_COUNT_KEY, 100);
    rig.Serve(kLevelRoot + "57_0.jpg", Text(parts[0]));
    rig.Serve(kLevelRoot + "57_1.jpg", Text(parts[1]));
    rig.Serve(kLevelRoot + "57_data.json", Text(parts[2]));
    int completed = 0, failed = 0;
    Guarded("LevelDataLoader", std::span(data, size), [&](FuzzGuard& guard) {
        completed = failed = 0;
        guard.AllowBytes(LEVEL_PICTURES_BYTES);
        auto loader = LevelDataLoader::Create(rig.mono, 57);
        loader->OnLoadColmlete +=
            Event<LevelDataLoader*, LevelDataPtr>::Make(&rig, nullptr, [&](LevelDataLoader*, LevelDataPtr) { ++completed; });
        loader->OnLoadFailed += Event<LevelDataLoader*, LevelDataLoader::LoadFailData>::Make(
            &rig, nullptr, [&](LevelDataLoader*, LevelDataLoader::LoadFailData) { ++failed; });
        loader->StartLoad(LevelDataLoader::LoadType::DEFAULT);
        rig.world.RunUntil([&] { return completed + failed > 0; }, LEVEL_RUN_SECONDS);
    });
    if (completed + failed != 1) __builtin_trap();  // never silent, never twice
    return 0;
}
