// The earlier level loader's three files, from its own root or (first byte odd) from the
// cache: whatever they hold, it reports once, and a failed load leaves no whole level cached.

#include "fuzz/FuzzInput.h"
#include "fuzz/LevelFuzzWorld.h"
#include "game/level/ImageLoader.h"

#include <algorithm>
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
        completed = failed = 0;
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
    // A failed level never leaves all three files cached, where the next load would take them as
    // a level (a file refused on arrival is not written; the others are fetched again then).
    if (failed == 1 && std::all_of(names.begin(), names.end(), [&](const std::string& n) { return rig.world.data().Exists(n); }))
        __builtin_trap();
    return 0;
}
