/*
 * Runs BuiltinFiles against a temporary folder with files at the root, files in a subfolder and a
 * folder named like a file. The cases cover reading, refused names, listing and the choice of the
 * root. The fixture gives each of its tests a fresh folder and its own instance; the last test
 * alone works with the shared one.
 */
#include "platform/engine/BuiltinFiles.h"

#include "platform/runtime/EngineLog.h"
#include "platform/engine/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using Corvel::BuiltinFiles;

namespace {
class BuiltinFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Corvel::EngineLog::SetEcho(false);
        for (const char* name : {"remote_config_defaults.json", "5_champtour.jsongz", "12_champtour.jsongz",
                                 "ChampTour_1.jsongz", "levels/1_a.jpg", "levels/9_champtour.jsongz"})
            temp.Put(name, std::string("contents of ") + name);
        // A folder whose name matches "*.jsongz", to show that listing and reading go by the
        // entry's type and not its name.
        std::filesystem::create_directories(temp.Path() / "folder.jsongz");
    }
    Corvel::TempFolder temp;
    // Must stay below temp, because members are initialised in order of declaration and this one
    // uses temp's path.
    BuiltinFiles files{temp.Path()};
};
}  // namespace

TEST_F(BuiltinFilesTest, ReadsFilesAndSubfolderFiles) {
    EXPECT_TRUE(files.Exists("remote_config_defaults.json"));
    EXPECT_EQ(files.ReadText("remote_config_defaults.json"), "contents of remote_config_defaults.json");
    auto bytes = files.Read("levels/1_a.jpg");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "contents of levels/1_a.jpg");

    // Covers a missing name, a folder that looks like a file and a plain folder.
    for (const char* absent : {"missing.json", "folder.jsongz", "levels"}) {
        EXPECT_FALSE(files.Exists(absent)) << absent;
        EXPECT_FALSE(files.Read(absent).has_value()) << absent;
    }
    EXPECT_EQ(files.Load("missing.json").status, Corvel::FileStatus::NotFound);
    // Something exists under this name but cannot be read as a file, hence a different status from
    // the missing name above.
    EXPECT_EQ(files.Load("folder.jsongz").status, Corvel::FileStatus::IoError);
}

TEST_F(BuiltinFilesTest, NamesEscapingTheRootAreRefused) {
    Corvel::TempFolder outside;
    // The absolute name below points at this existing file, so its refusal cannot be mistaken for
    // absence.
    outside.Put("secret", "outside");
    Corvel::LogCapture log;
    // The last name first goes down into levels and then up two steps, which ends above the root.
    for (const std::string& name : {std::string("../") + outside.Path().filename().string() + "/secret",
                                    (outside.Path() / "secret").string(), std::string(""), std::string("levels/../../x")}) {
        EXPECT_FALSE(files.Exists(name)) << name;
        EXPECT_FALSE(files.Read(name).has_value()) << name;
        EXPECT_EQ(files.Load(name).status, Corvel::FileStatus::InvalidName) << name;
    }
    EXPECT_TRUE(log.Contains("[BuiltinFiles] refused file name"));
}

TEST_F(BuiltinFilesTest, ListSeesMatchingFilesAtTheRootOnly) {
    // The order is that of text, not numbers: '1' sorts before '5'.
    EXPECT_EQ(files.List("*_champtour.jsongz"), (std::vector<std::string>{"12_champtour.jsongz", "5_champtour.jsongz"}));
    EXPECT_EQ(files.List("ChampTour_*.jsongz"), (std::vector<std::string>{"ChampTour_1.jsongz"}));
    // The three are 5_champtour, 12_champtour and ChampTour_1.
    EXPECT_EQ(files.List("*.jsongz").size(), 3u);  // not the folder, not levels/9_champtour.jsongz
    EXPECT_TRUE(files.List("*.png").empty());
    // A root that does not exist gives an empty list and no exception.
    EXPECT_TRUE(BuiltinFiles(temp.Path() / "no-such-root").List("*").empty());
}

TEST(BuiltinFilesRootTest, RootComesFromTheEnvironmentOrTheBuild) {
    ::unsetenv(BuiltinFiles::ASSETS_DIR_VARIABLE);
    // CORVEL_ASSETS_DIR is the build's macro here, not the environment variable of the same name.
    EXPECT_EQ(BuiltinFiles::DefaultRoot(), std::filesystem::path(CORVEL_ASSETS_DIR));
    ::setenv(BuiltinFiles::ASSETS_DIR_VARIABLE, "/opt/corvel/assets", 1);
    EXPECT_EQ(BuiltinFiles::DefaultRoot(), std::filesystem::path("/opt/corvel/assets"));
    // The fixture's tests never ask for Current, so the variable is set before this file's first
    // use of it.
    EXPECT_EQ(BuiltinFiles::Current()->Root(), std::filesystem::path("/opt/corvel/assets"));
    auto mine = std::make_shared<BuiltinFiles>("/tmp/assets");
    BuiltinFiles::SetCurrent(mine);
    EXPECT_EQ(BuiltinFiles::Current(), mine);
}
