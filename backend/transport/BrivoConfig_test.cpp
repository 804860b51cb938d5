#include "backend/transport/BrivoConfig.h"

#include "backend/transport/TablesConfig.h"
#include "platform/engine/AppInfo.h"
#include "platform/engine/DataFolder.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/MemoryPreferences.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Corvel::Brivo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr const char* WEBSOCKET_INDEX_KEY = "com.corvel.brivo.WebSocketUrlIndex";
constexpr const char* UDP_INDEX_KEY = "com.corvel.brivo.UdpUrlIndex";

// Preferences that remember on which thread each int was written.
class ThreadRecordingPreferences : public MemoryPreferences {
public:
    void SetInt(const std::string& key, int value) override {
        {
            std::lock_guard lock(threadsMutex_);
            writers_.push_back(std::this_thread::get_id());
        }
        MemoryPreferences::SetInt(key, value);
    }
    std::vector<std::thread::id> Writers() const {
        std::lock_guard lock(threadsMutex_);
        return writers_;
    }

private:
    mutable std::mutex threadsMutex_;
    std::vector<std::thread::id> writers_;
};

class BrivoConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        Preferences::SetCurrent(prefs_);
        DataFolder::SetCurrent(std::make_shared<DataFolder>("/tmp/brivo-config-test-data"));
        dispatcher_.BindToCurrentThread();
        AppInfo::SetIdentifier("com.example.game");
        AppInfo::SetVersion("2.3.4");
        AppInfo::SetPlatformName("Android");
        AppInfo::SetDeviceUniqueId("device-1");
    }

    void InitWith(std::string_view json) {
        auto record = BrivoObject::FromJSONString(json);
        ASSERT_NE(record, nullptr) << json;
        BrivoConfig::Init(record, dispatcher_);
    }

    std::shared_ptr<ThreadRecordingPreferences> prefs_ = std::make_shared<ThreadRecordingPreferences>();
    Dispatcher dispatcher_;
};

struct WebSocketCase {
    const char* json;
    std::vector<std::string> urls;
};

TEST_F(BrivoConfigTest, WebSocketUrlsComeFromTheListOrTheFallbackKey) {
    const WebSocketCase cases[] = {
        {R"({"server_urls":["","wss://a:1","wss://b:2"]})", {"wss://a:1", "wss://b:2"}},
        {R"({"server_urls":[],"service_websocket":"wss://s"})", {"wss://s"}},
        {R"({"server_urls":[null,"wss://a"],"service_websocket":"wss://s"})", {"wss://a"}},
        {R"({"server_urls":"wss://a","service_websocket":"wss://s"})", {"wss://s"}},
        {R"({"service_websocket":""})", {}},
        {R"({})", {}},
    };
    for (const auto& c : cases) {
        InitWith(c.json);
        EXPECT_THAT(BrivoConfig::ServerWebSocketUrls(), ElementsAreArray(c.urls)) << c.json;
    }
}

struct UdpCase {
    const char* json;
    std::vector<BrivoConfig::UdpAddress> addresses;
};

TEST_F(BrivoConfigTest, UdpEntriesDropSchemeAndQueryAndNeedAPortFrom1To65535) {
    const UdpCase cases[] = {
        {R"({"server_udp_urls":["udp://10.0.0.1:7777?x=1"]})", {{"10.0.0.1", 7777}}},
        {R"({"server_udp_urls":["10.0.0.1:7777"]})", {{"10.0.0.1", 7777}}},
        {R"({"server_udp_urls":["[::1]:7777"]})", {{"[::1]", 7777}}},
        {R"({"server_udp_urls":["kcp://host:1?a=b:2"]})", {{"host", 1}}},
        {R"({"server_udp_urls":["10.0.0.1","h:0","h:65536","h:-1","h:abc","h:","",null,"h:65535"]})",
         {{"h", 65535}}},
        // An empty host still parses; CheckUdpAvailable looks at it later.
        {R"({"server_udp_urls":[":7777","b:2"]})", {{"", 7777}, {"b", 2}}},
        {R"({"server_udp_urls":[],"server_udp_address":"u.example","server_udp_port":"7000"})", {{"u.example", 7000}}},
        {R"({"server_udp_urls":["bad"],"server_udp_address":"u.example","server_udp_port":7000})",
         {{"u.example", 7000}}},
        {R"({"server_udp_urls":["a:1"],"server_udp_address":"u.example","server_udp_port":7000})", {{"a", 1}}},
        {R"({"server_udp_address":"u.example","server_udp_port":0})", {}},
        {R"({"server_udp_address":"","server_udp_port":7000})", {}},
        {R"({"server_udp_address":"u.example","server_udp_port":70000})", {}},
    };
    for (const auto& c : cases) {
        InitWith(c.json);
        EXPECT_EQ(BrivoConfig::ServerUdpUrls(), c.addresses) << c.json;
    }
}

TEST_F(BrivoConfigTest, EntryOfTheWrongTypeIsSkippedWithALogLineAndTheRestStillApplies) {
    LogCapture log;
    InitWith(R"({"client_key":"k","server_urls":[5,"wss://a",{"x":1}],"server_udp_urls":[true,"h:1"],)"
             R"("log_reporter":{"url":"https://log","enabled":true,"min_size":10}})");
    EXPECT_THAT(BrivoConfig::ServerWebSocketUrls(), ElementsAre("wss://a"));
    EXPECT_EQ(BrivoConfig::ServerUdpUrls(), (std::vector<BrivoConfig::UdpAddress>{{"h", 1}}));
    EXPECT_TRUE(log.Contains("[BrivoConfig] server_urls entry 0"));
    EXPECT_TRUE(log.Contains("[BrivoConfig] server_urls entry 2"));
    EXPECT_TRUE(log.Contains("[BrivoConfig] server_udp_urls entry 0"));
    // The steps after the bad entries ran.
    EXPECT_EQ(BrivoConfig::ClientKey(), "k");
    EXPECT_EQ(BrivoConfig::LogReporterUrl(), "https://log");
    EXPECT_EQ(BrivoConfig::MinMessageBytesToCompress(), 10);
    EXPECT_TRUE(BrivoConfig::AppInfo().has_value());
}

struct ReporterCase {
    const char* json;
    std::optional<std::string> url;
    bool compression;
    std::int32_t minSize;
};

TEST_F(BrivoConfigTest, LogReporterObjectSetsUrlAndCompression) {
    const ReporterCase cases[] = {
        {R"({})", std::nullopt, true, 13312},
        {R"({"log_reporter":"https://x"})", std::nullopt, true, 13312},
        {R"({"log_reporter":{"url":"https://log"}})", "https://log", false, 0},
        {R"({"log_reporter":{}})", "", false, 0},
        {R"({"log_reporter":{"url":"u","enabled":true,"min_size":100}})", "u", true, 100},
        {R"({"log_reporter":{"enabled":"True","min_size":"2048"}})", "", true, 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Each case starts from the process defaults.
        BrivoConfig::SetCompressionEnabled(true);
        BrivoConfig::SetMinMessageBytesToCompress(13312);
        InitWith(c.json);
        if (c.url) {
            EXPECT_EQ(BrivoConfig::LogReporterUrl(), c.url);
        }
        EXPECT_EQ(BrivoConfig::CompressionEnabled(), c.compression);
        EXPECT_EQ(BrivoConfig::MinMessageBytesToCompress(), c.minSize);
    }
}

TEST_F(BrivoConfigTest, SecondInitWithoutLogReporterKeepsTheEarlierValues) {
    EXPECT_EQ(BrivoConfig::LogReporterUrl(), std::nullopt);
    InitWith(R"({"log_reporter":{"url":"https://log","enabled":true,"min_size":7}})");
    InitWith(R"({"client_key":"second"})");
    EXPECT_EQ(BrivoConfig::ClientKey(), "second");
    EXPECT_EQ(BrivoConfig::LogReporterUrl(), "https://log");
    EXPECT_TRUE(BrivoConfig::CompressionEnabled());
    EXPECT_EQ(BrivoConfig::MinMessageBytesToCompress(), 7);
}

TEST_F(BrivoConfigTest, ClientKeyTablesAndDataFolderAreTaken) {
    InitWith(R"({"client_key":"abc","tables_path":["https://t/"]})");
    EXPECT_EQ(BrivoConfig::ClientKey(), "abc");
    EXPECT_THAT(TablesConfig::TablesUrls(), ElementsAre("https://t/"));
    EXPECT_EQ(BrivoConfig::PersistentDataPath(), "/tmp/brivo-config-test-data");

    InitWith(R"({"client_key":7})");
    EXPECT_EQ(BrivoConfig::ClientKey(), "7");
    InitWith(R"({})");
    EXPECT_EQ(BrivoConfig::ClientKey(), "");
    EXPECT_THAT(TablesConfig::TablesUrls(), IsEmpty());
}

TEST_F(BrivoConfigTest, NullRecordIsLoggedAndGivesDefaults) {
    LogCapture log;
    BrivoConfig::Init(BrivoObjectPtr{}, dispatcher_);
    EXPECT_TRUE(log.Contains("[BrivoConfig] Init without a configuration record"));
    EXPECT_THAT(BrivoConfig::ServerWebSocketUrls(), IsEmpty());
    EXPECT_TRUE(BrivoConfig::AppInfo().has_value());
}

TEST_F(BrivoConfigTest, AppInfoIsExactCompactJsonAndDebugIdIs16StableCharacters) {
    EXPECT_EQ(BrivoConfig::AppInfo(), std::nullopt);
    EXPECT_EQ(BrivoConfig::DebugId(), std::nullopt);
    InitWith("{}");
    EXPECT_EQ(BrivoConfig::AppInfo(),
              R"({"identifier":"com.example.game","version":"2.3.4","platform":"Android","packageVersion":"3.4.1"})");
    // Base64 of MD5("device-1" + "com.example.game"), first 16 characters.
    EXPECT_EQ(BrivoConfig::DebugId(), "l37gAu6cAB8/651D");

    BrivoConfig::InitAppInfo();
    EXPECT_EQ(BrivoConfig::DebugId(), "l37gAu6cAB8/651D");

    AppInfo::SetDeviceUniqueId("device-2");
    BrivoConfig::InitAppInfo();
    EXPECT_EQ(BrivoConfig::DebugId(), "aM+Zl8+x6ruWJxFl");
    EXPECT_EQ(BrivoConfig::DebugId()->size(), BrivoConfig::DEBUG_ID_LENGTH);
}

struct IndexCase {
    std::size_t count;
    std::int32_t index;
    bool next;
    std::int32_t expected;
};

TEST(BrivoConfigIndexTest, GetValidIndexMovesWithinTheList) {
    const IndexCase cases[] = {
        {0, 0, false, -1}, {0, 3, true, -1},  {2, 0, false, 0}, {2, 1, false, 1}, {2, 2, false, 0},
        {2, -1, false, 0}, {2, 0, true, 1},   {2, 1, true, 0},  {2, 5, true, 0},  {2, -1, true, 0},
        // A corrupt negative index must not give another negative one.
        {2, -5, true, 0},  {3, 1, true, 2},   {1, 0, true, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BrivoConfig::GetValidIndex(c.count, c.index, c.next), c.expected)
            << c.count << " " << c.index << " " << c.next;
    }
    EXPECT_EQ(BrivoConfig::GetValidIndex(static_cast<const std::vector<int>*>(nullptr), 0, true), -1);
}

TEST_F(BrivoConfigTest, StoredUdpIndexIsMadeValidAndRotationSavesIt) {
    prefs_->SetInt(UDP_INDEX_KEY, 5);
    InitWith(R"({"server_udp_urls":["a:1","b:2"]})");
    EXPECT_EQ(BrivoConfig::ServerUdpUrlIndex(), 5);  // checked only when used
    EXPECT_EQ(BrivoConfig::GetUdpAddress(), (BrivoConfig::UdpAddress{"a", 1}));
    EXPECT_EQ(BrivoConfig::ServerUdpUrlIndex(), 0);

    EXPECT_TRUE(BrivoConfig::NextUdpUrl());
    EXPECT_EQ(BrivoConfig::ServerUdpUrlIndex(), 1);
    EXPECT_EQ(prefs_->GetInt(UDP_INDEX_KEY), 1);
    EXPECT_EQ(BrivoConfig::GetUdpAddress(), (BrivoConfig::UdpAddress{"b", 2}));

    EXPECT_FALSE(BrivoConfig::NextUdpUrl());  // wrapped
    EXPECT_EQ(BrivoConfig::ServerUdpUrlIndex(), 0);
    EXPECT_EQ(prefs_->GetInt(UDP_INDEX_KEY), 0);
}

TEST_F(BrivoConfigTest, WebSocketIndexPersistsAcrossRuns) {
    InitWith(R"({"server_urls":["wss://a","wss://b"]})");
    EXPECT_EQ(BrivoConfig::GetWebSocketUrl(), "wss://a");
    BrivoConfig::NextWebSocketUrl();
    EXPECT_EQ(BrivoConfig::GetWebSocketUrl(), "wss://b");
    EXPECT_EQ(prefs_->GetInt(WEBSOCKET_INDEX_KEY), 1);

    // The next run starts on the second server.
    InitWith(R"({"server_urls":["wss://a","wss://b"]})");
    EXPECT_EQ(BrivoConfig::GetWebSocketUrl(), "wss://b");
    BrivoConfig::NextWebSocketUrl();
    EXPECT_EQ(BrivoConfig::GetWebSocketUrl(), "wss://a");
    EXPECT_EQ(prefs_->GetInt(WEBSOCKET_INDEX_KEY), 0);
}

TEST_F(BrivoConfigTest, EmptyListsGiveNoAddressAndNoForwardMove) {
    InitWith("{}");
    EXPECT_EQ(BrivoConfig::GetWebSocketUrl(), std::nullopt);
    EXPECT_EQ(BrivoConfig::GetUdpAddress(), std::nullopt);
    EXPECT_FALSE(BrivoConfig::NextUdpUrl());
    BrivoConfig::NextWebSocketUrl();
    EXPECT_EQ(BrivoConfig::GetWebSocketUrl(), std::nullopt);
}

struct UdpAvailableCase {
    const char* json;
    bool available;
};

TEST_F(BrivoConfigTest, CheckUdpAvailableLooksAtTheFirstAddressOnly) {
    const UdpAvailableCase cases[] = {
        {R"({})", false},
        {R"({"server_udp_urls":["h:1"]})", true},
        {R"({"server_udp_urls":[":7777","b:2"]})", false},
        {R"({"server_udp_address":"u","server_udp_port":9})", true},
    };
    for (const auto& c : cases) {
        InitWith(c.json);
        EXPECT_EQ(BrivoConfig::CheckUdpAvailable(), c.available) << c.json;
    }
    // The index in use does not matter.
    InitWith(R"({"server_udp_urls":[":7777","b:2"]})");
    BrivoConfig::NextUdpUrl();
    EXPECT_EQ(BrivoConfig::GetUdpAddress(), (BrivoConfig::UdpAddress{"b", 2}));
    EXPECT_FALSE(BrivoConfig::CheckUdpAvailable());
}

TEST_F(BrivoConfigTest, RotationFromAWorkerSavesTheIndexOnTheMainThread) {
    InitWith(R"({"server_urls":["wss://a","wss://b"],"server_udp_urls":["a:1","b:2"]})");
    std::atomic<bool> done{false};
    bool moved = false;
    std::thread worker([&] {
        BrivoConfig::NextWebSocketUrl();
        moved = BrivoConfig::NextUdpUrl();
        done = true;
    });
    while (!done) {
        dispatcher_.Pump();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_TRUE(moved);
    EXPECT_EQ(prefs_->GetInt(WEBSOCKET_INDEX_KEY), 1);
    EXPECT_EQ(prefs_->GetInt(UDP_INDEX_KEY), 1);
    const auto writers = prefs_->Writers();
    ASSERT_EQ(writers.size(), 2u);
    EXPECT_EQ(writers[0], std::this_thread::get_id());
    EXPECT_EQ(writers[1], std::this_thread::get_id());
}

TEST_F(BrivoConfigTest, WorkersReadWholeListsWhileTheMainThreadReinitialises) {
    const char* configs[] = {R"({"server_urls":["wss://a","wss://b"],"server_udp_urls":["a:1","b:2"]})",
                             R"({"server_urls":["wss://only"],"server_udp_urls":["c:3"]})"};
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                auto urls = BrivoConfig::ServerWebSocketUrls();
                if (!urls.empty() && urls.size() != 1 && urls.size() != 2) ++bad;
                auto url = BrivoConfig::GetWebSocketUrl();
                if (url && url->rfind("wss://", 0) != 0) ++bad;
                auto udp = BrivoConfig::GetUdpAddress();
                if (udp && udp->Port == 0) ++bad;
                (void)BrivoConfig::CheckUdpAvailable();
            }
        });
    }
    for (int round = 0; round < 200; ++round) InitWith(configs[round % 2]);
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace Corvel::Brivo
