// The level catalogues from a content root (the level count "images.json", the picture hashes
// "hashes.json", "version.json") and the cached hash catalogue, around a level load that has
// good files: whatever they hold, the load ends in one report.

#include "fuzz/FuzzInput.h"
#include "fuzz/LevelFuzzWorld.h"
#include "game/level/testing/LevelContent.h"

#include <cstdint>
#include <span>

using namespace Corvel;
using namespace Corvel::Fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = SplitParts(std::span(data, size), 4);
    LevelFuzzWorld rig;
    // A saved count below the level: the load waits for the count catalogue.
    rig.world.prefs().SetInt(LevelDataLoader::LEVEL_COUNT_KEY, 40);
    static const std::string first = BuiltinPicture(0), second = BuiltinPicture(1), shapes = ShapesText(5);
    rig.Serve(kLevelRoot + "41_0.jpg", first);
    rig.Serve(kLevelRoot + "41_1.jpg", second);
    rig.Serve(kLevelRoot + "41_data.json", shapes);
    rig.Serve(kLevelRoot + "images.json", Text(parts[0]));
    rig.Serve(kLevelRoot + LevelDataLoader::HASHES_FILE, Text(parts[1]));
    rig.Serve(kLevelRoot + "../" + LevelDataLoader::VERSION_FILE, Text(parts[2]));
    if (!parts[3].empty()) rig.world.data().WriteText(LevelDataLoader::HASHES_FILE, Text(parts[3]));
    int completed = 0, failed = 0;
    Guarded("LevelDataLoader catalogues", std::span(data, size), [&](FuzzGuard& guard) {
        completed = failed = 0;
        guard.AllowBytes(LEVEL_PICTURES_BYTES);
        auto loader = LevelDataLoader::Create(rig.mono, 41);
        loader->OnLoadColmlete +=
            Event<LevelDataLoader*, LevelDataPtr>::Make(&rig, nullptr, [&](LevelDataLoader*, LevelDataPtr) { ++completed; });
        loader->OnLoadFailed += Event<LevelDataLoader*, LevelDataLoader::LoadFailData>::Make(
            &rig, nullptr, [&](LevelDataLoader*, LevelDataLoader::LoadFailData) { ++failed; });
        loader->StartLoad(LevelDataLoader::LoadType::DEFAULT);
        rig.world.RunUntil([&] { return completed + failed > 0; }, LEVEL_RUN_SECONDS);
        (void)LevelDataLoader::GetImageHash(41);
        rig.world.Advance(1.0);  // the catalogues that answer after the load
    });
    if (completed + failed != 1) __builtin_trap();
    return 0;
}
