// The earlier level loader's three files, from its own root or (first byte odd) from the
// cache: whatever they hold, it reports once, and a failed load leaves no cached files behind.

#include "fuzz/FuzzInput.h"
#include "fuzz/LevelFuzzWorld.h"
#include "game/level/ImageLoader.h"

#include <cstdint>
#include <span>

using namespace Corvel;
using namespace Corvel::Fuzz;

namespace {
const std::string kLegacyRoot = "http://legacy.test/vlx/5/";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool fromCache = (data[0] & 1) != 0;
    const auto parts = SplitParts(std::span(data + 1, size - 1), 3);
    LevelFuzzWorld rig;
    ImageLoader::url = kLegacyRoot;
    const auto names = LevelDataLoader::GetFilesPaths(8);
    for (int i = 0; i < 3; ++i) {
        static const char* const suffixes[] = {"_0.jpg", "_1.jpg", "_data.json"};
        if (fromCache) rig.world.data().WriteText(names[i], Text(parts[i]));
        else rig.Serve(kLegacyRoot + "8" + suffixes[i], Text(parts[i]));
    }
    int completed = 0, failed = 0;
    Guarded("ImageLoader", std::span(data, size), [&](FuzzGuard& guard) {
        // Pictures from the web are re-encoded for the cache: one more picture's worth.
        guard.AllowBytes(LEVEL_PICTURES_BYTES * 3 / 2);
        auto loader = ImageLoader::Create(rig.mono, 8);
        loader->OnLoadColmlete +=
            Event<ImageLoader*, LevelDataPtr>::Make(&rig, nullptr, [&](ImageLoader*, LevelDataPtr) { ++completed; });
        loader->OnLoadFailed +=
            Event<ImageLoader*, std::string>::Make(&rig, nullptr, [&](ImageLoader*, std::string) { ++failed; });
        loader->StartLoad(7, ImageLoader::LoadType::DEFAULT);
        rig.world.RunUntil([&] { return completed + failed > 0; }, LEVEL_RUN_SECONDS);
    });
    if (completed + failed != 1) __builtin_trap();
    if (failed == 1)
        for (const auto& name : names)
            if (rig.world.data().Exists(name)) __builtin_trap();  // a bad level stays out of the cache
    return 0;
}
