#pragma once
// What the server-table tests share: a loopback table host, a persistent data folder and a
// built-in files folder of their own, the host's base addresses configured, a clock that only
// tests move, a main-thread dispatcher with a recording analytics tracker, and a small row type.
//
//   TableTestEnvironment env({"a"});                   // one base address: env.host.Base("a")
//   env.PutCached("5_Prizes.json.gz", Rows({{1, 10}}));
//   auto table = std::make_shared<BrivoTable<PrizeRow>>();
//   table->LoadNow<PrizeWrapper>("Prizes", 5, {}, env.Sources());

#include "backend/transport/Analytics.h"
#include "backend/tables/BrivoTable.h"
#include "backend/tables/BrivoTableJson.h"
#include "backend/transport/TablesConfig.h"
#include "backend/tables/testing/DeadlineClock.h"
#include "backend/transport/testing/RecordingTracker.h"
#include "backend/transport/BrivoConfig.h"
#include "platform/engine/BuiltinFiles.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/TempFolder.h"
#include "platform/runtime/Dispatcher.h"
#include "tests/peers/HttpHost.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Corvel::Brivo::Testing {

struct PrizeRow : BrivoTableItem {
    int reward = 0;
};

inline void from_json(const nlohmann::ordered_json& json, PrizeRow& row) {
    ReadTableItemId(json, row);
    if (auto it = json.find("reward"); it != json.end()) it->get_to(row.reward);
}

struct PrizeWrapper : BrivoTableItemsListWrapper<PrizeRow> {};

using PrizeTable = BrivoTable<PrizeRow>;

// {"list":[{"id":..,"reward":..},...]}
inline std::string Rows(std::initializer_list<std::pair<int, int>> rows) {
    std::string text = "{\"list\":[";
    bool first = true;
    for (auto [id, reward] : rows) {
        if (!first) text += ",";
        first = false;
        text += "{\"id\":" + std::to_string(id) + ",\"reward\":" + std::to_string(reward) + "}";
    }
    return text + "]}";
}

inline int RewardOf(const PrizeTable& table, int id) {
    std::shared_ptr<const PrizeRow> row;
    return table.TryGetValue(id, row) ? row->reward : -1;
}

class TableTestEnvironment {
public:
    explicit TableTestEnvironment(std::vector<std::string> bases = {"a"}) {
        EngineLog::SetEcho(false);
        BrivoConfig::SetPersistentDataPath(data.Path().string());
        builtin = std::make_shared<BuiltinFiles>(assets.Path());
        auto paths = std::make_shared<BrivoList>();
        for (const auto& base : bases) paths->push_back(BrivoValue(host.Base(base)));
        TablesConfig::Init(*BrivoObject::Create({{"tables_path", paths}}));
        dispatcher.BindToCurrentThread();
        Analytics::SetTracker(tracker, dispatcher);
    }
    ~TableTestEnvironment() {
        dispatcher.Shutdown();
        host.Stop();
        Analytics::SetTracker(nullptr, dispatcher);
    }

    TableSources Sources() const {
        TableSources s;
        s.clock = clock;
        s.builtinFiles = builtin;
        return s;
    }

    std::filesystem::path CacheFolder() const { return data.Path() / "BrivoTables"; }
    std::string CachePath(const std::string& fileName) const { return (CacheFolder() / fileName).string(); }
    void PutCached(const std::string& fileName, const std::string& json) const {
        data.Put("BrivoTables/" + fileName, Test::HttpHost::GzipBytes(json));
    }
    void PutCachedBytes(const std::string& fileName, const std::string& bytes) const {
        data.Put("BrivoTables/" + fileName, bytes);
    }
    void PutBuiltIn(const std::string& fileName, const std::string& json) const {
        assets.Put(fileName, Test::HttpHost::GzipBytes(json));
    }
    // The file names in the cache folder.
    std::set<std::string> CachedFiles() const {
        std::set<std::string> names;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(CacheFolder(), ec), end; !ec && it != end; it.increment(ec))
            names.insert(it->path().filename().string());
        return names;
    }
    std::string Cached(const std::string& fileName) const { return data.Get("BrivoTables/" + fileName); }

    // Waits for `result` while running the main thread's queue and moving the clock over the
    // pauses the loaders sleep (each listed duration is passed as soon as a thread sleeps on it).
    template <class T>
    bool Drive(std::shared_future<T>& result, std::vector<Clock::Duration> passOver,
               std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            if (std::chrono::steady_clock::now() > end) return false;
            dispatcher.Pump();
            for (auto d : passOver) {
                if (clock->WaitForSleep(d, std::chrono::milliseconds(0))) clock->Advance(d);
            }
        }
        dispatcher.Pump();
        return true;
    }

    Test::HttpHost host;
    TempFolder data;
    TempFolder assets;
    std::shared_ptr<BuiltinFiles> builtin;
    std::shared_ptr<DeadlineClock> clock = std::make_shared<DeadlineClock>();
    Dispatcher dispatcher;
    std::shared_ptr<RecordingTracker> tracker = std::make_shared<RecordingTracker>();
    LogCapture log;
};

}  // namespace Corvel::Brivo::Testing
