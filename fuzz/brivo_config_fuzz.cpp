// The remote value "brivo_config": read as the game reads it, applied to the backend
// configuration, and the addresses that configuration then hands the transports.

#include "backend/record/BrivoObject.h"
#include "backend/transport/BrivoConfig.h"
#include "backend/transport/TablesConfig.h"
#include "fuzz/FuzzGuard.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/MemoryPreferences.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/EngineLog.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>

using namespace Corvel;
using namespace Corvel::Brivo;

// Runs once, before the first input, so what it sets is shared by the inputs that follow; the
// preferences are then replaced after each input, while the data folder stays the same for the
// whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EngineLog::SetEcho(false);
    Dispatcher::Main().BindToCurrentThread();
    Preferences::SetCurrent(std::make_shared<MemoryPreferences>());
    const auto folder = std::filesystem::temp_directory_path() / "corvel-fuzz-brivo-config";
    std::filesystem::create_directories(folder);
    DataFolder::SetCurrent(std::make_shared<DataFolder>(folder));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Fuzz::Guarded("BrivoConfig::Init", std::span(data, size), [&](Fuzz::FuzzGuard&) {
        BrivoObjectPtr record;
        try {
            record = BrivoObject::FromJSONString(text);
        } catch (const std::exception&) {
            // Leaves only the guarded call: the time check and the preferences reset below still
            // run for text that does not parse.
            return;
        }
        if (!record) return;
        // Outside the try on purpose of the check: refused text may throw, but an exception from
        // here on escapes the target and counts as a crash.
        BrivoConfig::Init(record, Dispatcher::Main());
        const auto urls = BrivoConfig::ServerWebSocketUrls();
        // One step more than there are addresses: three give four rounds, so the rotation is taken
        // past its end, and an empty list still gets one round.
        for (std::size_t i = 0; i <= urls.size(); ++i) {
            (void)BrivoConfig::GetWebSocketUrl();
            BrivoConfig::NextWebSocketUrl();
        }
        const auto udp = BrivoConfig::ServerUdpUrls();
        for (std::size_t i = 0; i <= udp.size(); ++i) {
            (void)BrivoConfig::GetUdpAddress();
            // Unlike the loop above, this one ends early once there is no next address to move to.
            if (!BrivoConfig::NextUdpUrl()) break;
        }
        (void)BrivoConfig::CheckUdpAvailable();
        (void)BrivoConfig::ClientKey();
        (void)BrivoConfig::CompressionEnabled();
    });
    // The rotation's indices are saved in the preferences: the next input starts afresh.
    Preferences::SetCurrent(std::make_shared<MemoryPreferences>());
    return 0;
}
