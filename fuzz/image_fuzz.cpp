// Level pictures as they come from a content host or the cache: the JPEG decoder behind the
// level loaders (PNG files are not level pictures and are refused there).

#include "fuzz/FuzzGuard.h"
#include "game/level/LevelDataLoader.h"
#include "platform/engine/ImageCodec.h"
#include "platform/runtime/EngineLog.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

using namespace Corvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EngineLog::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    Fuzz::Guarded("LevelDataLoader::DecodePicture", std::span(data, size), [&](Fuzz::FuzzGuard&) {
        std::string error;
        auto texture = LevelDataLoader::DecodePicture(bytes, &error);
        if (!texture && error.empty()) __builtin_trap();  // every refusal says why
    });
    return 0;
}
