/*
 * Checks the static naming helpers by themselves, with no host, no files and no loader object.
 * They turn a table name and version into cache, host and built-in file names, and split such
 * names again.
 */
#include "backend/tables/TablesLoader.h"

#include "backend/transport/BrivoConfig.h"
#include "platform/runtime/EngineLog.h"

#include <gtest/gtest.h>

namespace Corvel::Brivo {
namespace {

// The fixed data folder lets the tests compare whole paths as literal text.
class TablesLoaderNamingTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        BrivoConfig::SetPersistentDataPath("/data/app");
    }
};

TEST_F(TablesLoaderNamingTest, NamesFollowTheNamingTable) {
    EXPECT_EQ(TablesLoader::GetCacheDirectoryPath(), "/data/app/BrivoTables");
    EXPECT_EQ(TablesLoader::GetCachePath("ChampTour", 5), "/data/app/BrivoTables/5_ChampTour.json.gz");
    EXPECT_EQ(TablesLoader::GetCachePath("my_table", 0), "/data/app/BrivoTables/0_my_table.json.gz");
    // The largest 64-bit version must be written out in full.
    EXPECT_EQ(TablesLoader::GetCachePath("T", 9223372036854775807LL),
              "/data/app/BrivoTables/9223372036854775807_T.json.gz");
    EXPECT_EQ(TablesLoader::GetTableFileName("ChampTour", 5), "5_ChampTour.json.gz");
    EXPECT_EQ(TablesLoader::GetBuiltInFileName("ChampTour", 5), "5_champtour.jsongz");
}

TEST_F(TablesLoaderNamingTest, NameThatIsNotAPlainFileNameIsRefused) {
    // The NUL case needs the explicit length 3; as a plain literal it would end after "a" and
    // become a valid name.
    const std::string refused[] = {"../x", "a/b", "", "..", ".", "a\\b", std::string("a\0b", 3), "/abs"};
    for (const auto& name : refused) {
        LogCapture log;
        EXPECT_FALSE(TablesLoader::IsPlainFileName(name));
        EXPECT_EQ(TablesLoader::GetCachePath(name, 5), std::nullopt);
        EXPECT_EQ(TablesLoader::GetTableFileName(name, 5), std::nullopt);
        EXPECT_EQ(TablesLoader::GetBuiltInFileName(name, 5), std::nullopt);
        // One line from each of the three name builders; IsPlainFileName itself logs nothing.
        EXPECT_EQ(log.Count("[TablesLoader] Refused table name"), 3u);
        EXPECT_EQ(log.All().find('\0'), std::string::npos) << "NUL must not reach the log";
    }
    // Dots are refused only when the whole name is "." or "..".
    for (const char* name : {"ChampTour", "a..b", "...", "my_table", ".hidden"}) {
        EXPECT_TRUE(TablesLoader::IsPlainFileName(name)) << name;
    }
}

struct SplitCase {
    const char* path;
    const char* extension;
    bool ok;
    const char* name;
    const char* version;
};

TEST_F(TablesLoaderNamingTest, FileNamesSplitAtTheFirstUnderscore) {
    // The folder is removed before the search, so the "_" in "dir_1/" does not count.
    // "5_...json.gz" without its extension is "5_..", whose name part ".." is refused. An empty
    // extension strips nothing.
    const SplitCase cases[] = {
        {"5_ChampTour.json.gz", ".json.gz", true, "ChampTour", "5"},
        {"12_my_table.jsongz", ".jsongz", true, "my_table", "12"},
        {"/data/app/BrivoTables/7_ChampTour.json.gz", ".json.gz", true, "ChampTour", "7"},
        {"7_ChampTour.json.gz", "", true, "ChampTour.json.gz", "7"},
        {"_x.json.gz", ".json.gz", false, "", ""},
        {"x.json.gz", ".json.gz", false, "", ""},
        {"dir_1/x.json.gz", ".json.gz", false, "", ""},
        {"5_.json.gz", ".json.gz", false, "", ""},
        {"5_...json.gz", ".json.gz", false, "", ""},
        {"5_a\\b.json.gz", ".json.gz", false, "", ""},
    };
    for (const auto& c : cases) {
        // Starting from stale text proves that a failed split clears both outputs.
        std::string name = "stale";
        std::string version = "stale";
        EXPECT_EQ(TablesLoader::TryExtractNameAndVersion(c.path, c.extension, name, version), c.ok) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(version, c.version) << c.path;
    }
}

}  // namespace
}  // namespace Corvel::Brivo
