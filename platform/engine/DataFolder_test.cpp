#include "platform/engine/DataFolder.h"

#include "platform/runtime/EngineLog.h"
#include "platform/engine/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

using Corvel::DataFolder;
using Corvel::FileStatus;

namespace {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override { Corvel::EngineLog::SetEcho(false); }
    Corvel::TempFolder temp;
    DataFolder folder{temp.Path()};

    std::vector<std::string> FilesOnDisk(const std::filesystem::path& dir) const {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static unsigned Mode(const std::filesystem::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 0777;
    }
};

std::span<const std::uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

TEST_F(DataFolderTest, ReadTellsMissingFromUnreadable) {
    temp.Put("present.txt", "hello");
    temp.Put("file/inside", "x");
    std::filesystem::create_directories(temp.Path() / "a-folder");
    struct Case {
        const char* name;
        FileStatus expected;
    };
    const Case cases[] = {
        {"present.txt", FileStatus::Ok},
        {"absent.txt", FileStatus::NotFound},
        {"no-such-folder/absent.txt", FileStatus::NotFound},
        {"present.txt/below", FileStatus::NotFound},  // a file used as a folder
        {"a-folder", FileStatus::IoError},            // exists, but is not a readable file
    };
    for (const auto& c : cases) {
        auto r = folder.Read(c.name);
        EXPECT_EQ(r.status, c.expected) << c.name << ": " << r.error;
        EXPECT_EQ(folder.Exists(c.name), c.expected == FileStatus::Ok) << c.name;
    }
    EXPECT_EQ(folder.Read("present.txt").Text(), "hello");
}

TEST_F(DataFolderTest, NamesThatLeaveTheFolderAreRefusedEverywhere) {
    // A file just outside the folder that a refused name would reach.
    Corvel::TempFolder outside;
    outside.Put("secret", "outside");
    auto escape = "../" + outside.Path().filename().string() + "/secret";
    const std::string refused[] = {"", "/etc/passwd", outside.Path().string() + "/secret", "..", "../x", escape,
                                   "a/../../x", "a/..", std::string("a\0b", 3)};
    Corvel::LogCapture log;
    for (const auto& name : refused) {
        SCOPED_TRACE("name \"" + name + "\"");
        EXPECT_FALSE(folder.Resolve(name).has_value());
        EXPECT_EQ(folder.Read(name).status, FileStatus::InvalidName);
        EXPECT_EQ(folder.Write(name, Bytes("x")), FileStatus::InvalidName);
        EXPECT_EQ(folder.Delete(name), FileStatus::InvalidName);
        EXPECT_FALSE(folder.Exists(name));
    }
    EXPECT_EQ(folder.List("..").status, FileStatus::InvalidName);
    EXPECT_EQ(outside.Get("secret"), "outside");
    EXPECT_TRUE(log.Contains("[DataFolder] refused file name"));

    // Dots inside a name are ordinary characters.
    for (const char* name : {"..hidden", "a..b", "sub/.x", "./here"}) {
        EXPECT_EQ(folder.Write(name, Bytes("ok")), FileStatus::Ok) << name;
        EXPECT_EQ(folder.Read(name).Text(), "ok") << name;
    }
}

TEST_F(DataFolderTest, WriteCreatesFoldersAndReplacesTheFile) {
    ASSERT_EQ(folder.WriteText("BrivoTables/5_ChampTour.json.gz", "first"), FileStatus::Ok);
    ASSERT_EQ(folder.WriteText("BrivoTables/5_ChampTour.json.gz", "second, longer"), FileStatus::Ok);
    EXPECT_EQ(temp.Get("BrivoTables/5_ChampTour.json.gz"), "second, longer");
    EXPECT_EQ(FilesOnDisk(temp.Path() / "BrivoTables"), (std::vector<std::string>{"5_ChampTour.json.gz"}));
    ASSERT_EQ(folder.WriteText("empty", ""), FileStatus::Ok);
    auto r = folder.Read("empty");
    EXPECT_EQ(r.status, FileStatus::Ok);
    EXPECT_TRUE(r.bytes.empty());
}

TEST_F(DataFolderTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    ASSERT_EQ(folder.WriteText("save.dat", "old contents"), FileStatus::Ok);
    std::vector<std::filesystem::path> hooked;
    folder.SetWriteHook([&](const std::filesystem::path& target) {
        hooked.push_back(target);
        return false;
    });
    Corvel::LogCapture log;
    EXPECT_EQ(folder.WriteText("save.dat", "new contents that never land"), FileStatus::IoError);
    EXPECT_EQ(folder.WriteText("fresh.dat", "x"), FileStatus::IoError);
    EXPECT_EQ(hooked, (std::vector<std::filesystem::path>{temp.Path() / "save.dat", temp.Path() / "fresh.dat"}));
    EXPECT_EQ(temp.Get("save.dat"), "old contents");
    EXPECT_EQ(FilesOnDisk(temp.Path()), (std::vector<std::string>{"save.dat"}));
    EXPECT_TRUE(log.Contains("[DataFolder] write failed"));

    folder.SetWriteHook({});
    EXPECT_EQ(folder.WriteText("save.dat", "new"), FileStatus::Ok);
    EXPECT_EQ(temp.Get("save.dat"), "new");
}

TEST_F(DataFolderTest, OwnerOnlyWriteIsReadableByTheOwnerAlone) {
    temp.Put("token", "public");
    ::chmod((temp.Path() / "token").c_str(), 0644);
    ASSERT_EQ(folder.WriteText("token", "private", DataFolder::Access::OwnerOnly), FileStatus::Ok);
    EXPECT_EQ(Mode(temp.Path() / "token"), 0600u);
    ASSERT_EQ(folder.WriteText("sub/new", "private", DataFolder::Access::OwnerOnly), FileStatus::Ok);
    EXPECT_EQ(Mode(temp.Path() / "sub/new"), 0600u);
}

TEST_F(DataFolderTest, DeleteReportsWhetherThereWasAFile) {
    temp.Put("old.json", "{}");
    EXPECT_EQ(folder.Delete("old.json"), FileStatus::Ok);
    EXPECT_FALSE(folder.Exists("old.json"));
    EXPECT_EQ(folder.Delete("old.json"), FileStatus::NotFound);
    EXPECT_EQ(folder.Delete("missing/old.json"), FileStatus::NotFound);
}

TEST_F(DataFolderTest, ListMatchesPlainFilesOfOneFolderSorted) {
    for (const char* name : {"BrivoTables/7_ChampTour.json.gz", "BrivoTables/5_ChampTour.json.gz",
                             "BrivoTables/5_Other.json.gz", "BrivoTables/deeper/9_ChampTour.json.gz", "root.json"})
        temp.Put(name, "x");
    std::filesystem::create_directories(temp.Path() / "BrivoTables/1_ChampTour.json.gz");  // a folder, not a file

    auto tables = folder.List("BrivoTables", "*_ChampTour.json.gz");
    ASSERT_TRUE(tables.Ok()) << tables.error;
    EXPECT_EQ(tables.names, (std::vector<std::string>{"5_ChampTour.json.gz", "7_ChampTour.json.gz"}));
    EXPECT_EQ(folder.List("", "*").names, (std::vector<std::string>{"root.json"}));
    EXPECT_EQ(folder.List("nothing-here").status, FileStatus::NotFound);
    EXPECT_EQ(folder.List("root.json").status, FileStatus::NotFound);
}

TEST(DataFolderRootTest, RootComesFromTheEnvironmentOrTheHomeFolder) {
    ::setenv("HOME", "/home/player", 1);
    ::unsetenv(DataFolder::DATA_DIR_VARIABLE);
    EXPECT_EQ(DataFolder::DefaultRoot(), std::filesystem::path("/home/player/.local/share/corvel"));
    ::setenv(DataFolder::DATA_DIR_VARIABLE, "/srv/corvel-data", 1);
    EXPECT_EQ(DataFolder::DefaultRoot(), std::filesystem::path("/srv/corvel-data"));
    EXPECT_EQ(DataFolder::Current()->Root(), std::filesystem::path("/srv/corvel-data"));

    auto mine = std::make_shared<DataFolder>("/tmp/elsewhere");
    DataFolder::SetCurrent(mine);
    EXPECT_EQ(DataFolder::Current(), mine);
}
