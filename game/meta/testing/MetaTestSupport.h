#pragma once
// What the championship, leaderboard, plate and profile tests share: a world with the game API
// initialised over a recording request layer, the English string table, remote switches set from
// a map, the prize table loaded from a built-in copy, and the requests by action.

#include "backend/api/BrivoApi.h"
#include "backend/api/BrivoTableChampTourItem.h"
#include "backend/api/testing/ApiTestSupport.h"
#include "backend/session/BrivoCommunicator.h"
#include "game/app/EventController.h"
#include "game/app/FirebaseHelper.h"
#include "game/app/LocaleManager.h"
#include "game/app/StringsLoader.h"
#include "platform/engine/TempFolder.h"
#include "platform/engine/World.h"
#include "platform/net/Gzip.h"
#include "platform/sdk/RecordingRemoteConfig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace MetaTesting {

using Corvel::Brivo::Testing::Json;

// A gzip file (one member) holding `text`.
inline std::string GzipOf(const std::string& text) {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : text) crc = table[(crc ^ ch) & 0xFF] ^ (crc >> 8);
    crc ^= 0xFFFFFFFFu;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto deflated = Corvel::Gzip::DeflateRaw({bytes, text.size()});
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    out.append(deflated.begin(), deflated.end());
    const auto size = static_cast<std::uint32_t>(text.size());
    for (std::uint32_t v : {crc, size})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

class MetaTest : public ::testing::Test {
protected:
    MetaTest() {
        Corvel::EngineLog::SetEcho(false);
        EventController::ResetForTesting();
        Corvel::Brivo::BrivoApi::Initialize();
        Corvel::Sdk::RemoteConfig::SetShared(remote);
        UseLanguage("en");
    }
    ~MetaTest() override {
        Corvel::Dispatcher::Main().Shutdown();
        remote->Stop();
        Corvel::Sdk::RemoteConfig::SetShared(nullptr);
        Corvel::Brivo::BrivoApi::Dispose();
        Corvel::Brivo::BrivoCommunicator::DestroyInstance();
        Corvel::Utils::LocaleManager::Clear();
    }

    static void UseLanguage(const std::string& code) {
        Corvel::Utils::LocaleManager::SetLocaleData(StringsLoader::ReadTable(code).value_or(""));
    }

    // The remote configuration holds `values`: the service's dependency check fails at once, so
    // initialisation ends with the values given as defaults.
    void Configure(const Corvel::BrivoMap& values) {
        remote->ScriptCheck(Corvel::Sdk::DependencyStatus::UnavailableOther);
        FirebaseHelper::Init(values, nullptr);
        ASSERT_TRUE(world.RunUntil([] { return FirebaseHelper::Initialized(); }, 5.0));
    }

    // Loads the prize table with {place, reward} rows from a built-in copy.
    void LoadPrizes(std::initializer_list<std::pair<int, int>> rows) {
        std::string text = "{\"list\":[";
        bool first = true;
        for (auto [id, reward] : rows) {
            text += (first ? "" : ",") + std::string("{\"id\":") + std::to_string(id) + ",\"reward\":" +
                    std::to_string(reward) + "}";
            first = false;
        }
        builtinTables.Put("1_champtour.jsongz", GzipOf(text + "]}"));
        Corvel::Brivo::TableSources sources;
        sources.builtinFiles = std::make_shared<Corvel::BuiltinFiles>(builtinTables.Path());
        ASSERT_TRUE(Corvel::Brivo::BrivoApi::Tables()->ChampTour->LoadNow<Corvel::Brivo::BrivoTableChampTourItemsWrapper>(
            "ChampTour", 1, {}, sources));
    }

    // The requests sent so far of one type, and of the actions one action id.
    std::vector<const Corvel::Brivo::Testing::SentRequest*> Sent(const std::string& type,
                                                                const std::string& action = "") const {
        std::vector<const Corvel::Brivo::Testing::SentRequest*> out;
        for (const auto& s : sender.sent)
            if (s.type == type && (action.empty() || (s.data && s.data->SafeGetString("actionID") == action)))
                out.push_back(&s);
        return out;
    }
    std::size_t ChampGets() const { return Sent("action.run", "champ.get").size(); }

    Corvel::World world;
    std::shared_ptr<Corvel::Sdk::RecordingRemoteConfig> remote =
        std::make_shared<Corvel::Sdk::RecordingRemoteConfig>(std::make_shared<Corvel::Sdk::Recorder>());
    Corvel::Brivo::Testing::RecordingSender sender;
    Corvel::TempFolder builtinTables;
};

}  // namespace MetaTesting
