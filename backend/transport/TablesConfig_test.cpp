#include "backend/transport/TablesConfig.h"

#include "backend/transport/BrivoConfig.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/MemoryPreferences.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Corvel::Brivo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

BrivoObjectPtr WithPaths(BrivoValue paths) { return BrivoObject::Create({{"tables_path", std::move(paths)}}); }

BrivoListPtr List(std::initializer_list<BrivoValue> values) { return std::make_shared<BrivoList>(values); }

TEST(TablesConfigTest, NoAddressesGiveNothing) {
    EXPECT_EQ(TablesConfig::TablesUrlIndex(), 0);
    for (const auto& record : {BrivoObject::Create(), WithPaths("https://t/"), WithPaths(nullptr)}) {
        TablesConfig::Init(*record);
        EXPECT_THAT(TablesConfig::TablesUrls(), IsEmpty());
        EXPECT_EQ(TablesConfig::TablesUrlIndex(), -1);
        EXPECT_EQ(TablesConfig::GetTablesPath(true), std::nullopt);
        EXPECT_EQ(TablesConfig::GetTablesPath(false), std::nullopt);
    }
}

TEST(TablesConfigTest, EntriesAreTrimmedAndEndInOneSlash) {
    TablesConfig::Init(*WithPaths(List({"  https://a/x \t", "https://b/", "https://b/", ""})));
    EXPECT_THAT(TablesConfig::TablesUrls(), ElementsAre("https://a/x/", "https://b/", "https://b/", "/"));

    // A typed list of texts reads the same.
    TablesConfig::Init(*WithPaths(std::make_shared<BrivoStringList>(BrivoStringList{"https://c"})));
    EXPECT_THAT(TablesConfig::TablesUrls(), ElementsAre("https://c/"));
}

TEST(TablesConfigTest, RotationGoesFirstSecondFirstAndRepeatsWithoutNext) {
    TablesConfig::Init(*WithPaths(List({"https://a/", "https://b/"})));
    EXPECT_EQ(TablesConfig::GetTablesPath(false), "https://a/");  // -1 is not valid: first entry
    TablesConfig::Init(*WithPaths(List({"https://a/", "https://b/"})));
    EXPECT_EQ(TablesConfig::GetTablesPath(true), "https://a/");
    EXPECT_EQ(TablesConfig::GetTablesPath(true), "https://b/");
    EXPECT_EQ(TablesConfig::GetTablesPath(false), "https://b/");
    EXPECT_EQ(TablesConfig::GetTablesPath(true), "https://a/");
    EXPECT_EQ(TablesConfig::GetTablesPath(false), "https://a/");
    // Init starts over.
    TablesConfig::Init(*WithPaths(List({"https://c/"})));
    EXPECT_EQ(TablesConfig::GetTablesPath(true), "https://c/");
}

TEST(TablesConfigTest, EntryThatIsNotTextIsSkippedAndTheConfigurationCompletes) {
    EngineLog::SetEcho(false);
    Preferences::SetCurrent(std::make_shared<MemoryPreferences>());
    LogCapture log;
    Dispatcher dispatcher;
    dispatcher.BindToCurrentThread();
    auto record = WithPaths(List({"https://a", nullptr, 5, "https://b"}));
    record->Set("client_key", "k");
    BrivoConfig::Init(record, dispatcher);
    EXPECT_THAT(TablesConfig::TablesUrls(), ElementsAre("https://a/", "https://b/"));
    EXPECT_TRUE(log.Contains("[TablesConfig] tables_path entry 1"));
    EXPECT_TRUE(log.Contains("[TablesConfig] tables_path entry 2"));
    EXPECT_TRUE(BrivoConfig::AppInfo().has_value());
}

TEST(TablesConfigTest, VersioningDefaultsAndCanBeSet) {
    EXPECT_EQ(TablesConfig::Versioning(), TablesConfig::VersionsResolution::Default);
    TablesConfig::SetVersioning(TablesConfig::VersionsResolution::ForceExternal);
    EXPECT_EQ(TablesConfig::Versioning(), TablesConfig::VersionsResolution::ForceExternal);
}

}  // namespace
}  // namespace Corvel::Brivo
