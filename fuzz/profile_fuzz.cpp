// Other players' profile texts: read as a profile (never failing), and the profile written back
// reads as the same profile with the same text.

#include "backend/session/SocialUserProfile.h"
#include "fuzz/FuzzGuard.h"
#include "platform/runtime/EngineLog.h"

#include <cstdint>
#include <span>
#include <string_view>

using namespace Corvel;
using namespace Corvel::Social;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EngineLog::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Fuzz::Guarded("SocialUserProfile::FromJSON", std::span(data, size), [&](Fuzz::FuzzGuard&) {
        const auto profile = SocialUserProfile::FromJSON(text);
        if (!profile) __builtin_trap();
        const std::string written = profile->ToJSONString(true);
        const auto again = SocialUserProfile::FromJSON(written);
        if (!again || !again->Equals(profile.get()) || again->ToJSONString(true) != written) __builtin_trap();
        (void)profile->ToJSONString(false);
    });
    return 0;
}
