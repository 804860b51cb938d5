// The last applied remote values, "appconfig.json" in the data folder, as the remote
// configuration reads it at start: overlaid on the defaults, every value then readable in each
// type the game asks for; a file it cannot use is set aside and the defaults stay.

#include "backend/record/BrivoObject.h"
#include "fuzz/FuzzGuard.h"
#include "game/app/FirebaseHelper.h"
#include "platform/engine/World.h"
#include "platform/runtime/EngineLog.h"
#include "platform/sdk/Recorder.h"
#include "platform/sdk/RecordingRemoteConfig.h"
#include "platform/sdk/RemoteConfig.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>

using namespace Corvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EngineLog::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World world;
    // The service never answers its readiness check: only the cached file is read.
    auto remote = std::make_shared<Sdk::RecordingRemoteConfig>(std::make_shared<Sdk::Recorder>(), Clock::Default());
    remote->ScriptCheck(Sdk::DependencyStatus::Available, Sdk::RecordingRemoteConfig::NEVER);
    Sdk::RemoteConfig::SetShared(remote);
    const auto path = world.dataRoot().Path() / FirebaseHelper::CONFIG_FILE_NAME;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Fuzz::Guarded("FirebaseHelper::LoadConfig", std::span(data, size), [&](Fuzz::FuzzGuard&) {
        FirebaseHelper::Init(*BrivoObject::Create({{"default_key", "default"}}), nullptr);
        const auto config = FirebaseHelper::Config();
        if (!config) __builtin_trap();
        for (const auto& [key, value] : *config) {
            (void)FirebaseHelper::GetConfigValue<std::string>(key, "");
            (void)FirebaseHelper::GetConfigValue<std::optional<std::string>>(key, std::nullopt);
            (void)FirebaseHelper::GetConfigValue<int>(key, 0);
            (void)FirebaseHelper::GetConfigValue<bool>(key, false);
        }
        // Either the file was taken (an object, not set aside) or the defaults apply unchanged.
        auto aside = path;
        aside += FirebaseHelper::CONFIG_SET_ASIDE_SUFFIX;
        if (std::filesystem::exists(aside) &&
            FirebaseHelper::GetConfigValue<std::string>("default_key", "") != "default")
            __builtin_trap();
    });
    FirebaseHelper::Reset(true);
    remote->Stop();
    Sdk::RemoteConfig::SetShared(nullptr);
    return 0;
}
