/*
 * Checks the preference store against a real temporary folder, mostly by saving through one store
 * and reading through a second one opened on the same folder. Whatever the second store sees must
 * have come from the file and not from memory. Failures are brought about by a write hook, by the
 * memory store's own switch or by putting unusable contents in place beforehand. The log is
 * captured where a failure has to be reported.
 */
#include "platform/engine/FilePreferences.h"

#include "platform/runtime/EngineLog.h"
#include "platform/engine/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <thread>

using Corvel::FilePreferences;

namespace {

class FilePreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { Corvel::EngineLog::SetEcho(false); }

    // Each call makes a new store that reads the file again. All of them share one DataFolder, so
    // a write hook set on it affects every store of the test.
    std::unique_ptr<FilePreferences> Open() { return std::make_unique<FilePreferences>(folder); }
    std::string FileText() const { return temp.Get(FilePreferences::DEFAULT_FILE_NAME); }

    // Declared before the folder, whose initializer needs its path; members are set up in the
    // order of declaration.
    Corvel::TempFolder temp;
    std::shared_ptr<Corvel::DataFolder> folder = std::make_shared<Corvel::DataFolder>(temp.Path());
};

}  // namespace

// Takes every kind through the file, along with the values most likely to be lost: the smallest
// int, a float close to the maximum, non-finite floats, escaped characters and bytes that are no
// UTF-8.
TEST_F(FilePreferencesTest, ValuesSurviveAReopenWithTheirKinds) {
    // The length is given because the third byte is zero; without it the string would end there.
    // It is saved in the "bytes" form, as "fffe007a".
    const std::string notUtf8("\xff\xfe\x00z", 4);
    {
        auto prefs = Open();
        EXPECT_FALSE(prefs->LoadFailed());
        prefs->SetInt("STARTS_COUNT", 3);
        prefs->SetInt("min", std::numeric_limits<int>::min());
        prefs->SetFloat("volume", 0.1f);
        prefs->SetFloat("huge", 3.4e38f);
        prefs->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        prefs->SetFloat("-inf", -std::numeric_limits<float>::infinity());
        prefs->SetString("com.corvel.brivo.name", "Zoë \"quoted\"\n\ttabbed");
        prefs->SetString("empty", "");
        prefs->SetString("raw", notUtf8);
        prefs->SetString("digits", "42");
        ASSERT_TRUE(prefs->Save());
    }
    auto prefs = Open();
    EXPECT_FALSE(prefs->LoadFailed());
    EXPECT_EQ(prefs->GetInt("STARTS_COUNT"), 3);
    EXPECT_EQ(prefs->GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(prefs->GetFloat("volume"), 0.1f);
    EXPECT_EQ(prefs->GetFloat("huge"), 3.4e38f);
    // NaN never equals itself, so EXPECT_EQ would fail even on a correct value.
    EXPECT_TRUE(std::isnan(prefs->GetFloat("nan")));
    EXPECT_EQ(prefs->GetFloat("-inf"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(prefs->GetString("com.corvel.brivo.name"), "Zoë \"quoted\"\n\ttabbed");
    EXPECT_TRUE(prefs->HasKey("empty"));
    EXPECT_EQ(prefs->GetString("raw"), notUtf8);
    // The kind is kept: a string of digits is no int, an int is no float.
    EXPECT_EQ(prefs->GetInt("digits", -1), -1);
    EXPECT_EQ(prefs->GetFloat("STARTS_COUNT", -1.0f), -1.0f);
    EXPECT_EQ(prefs->Snapshot().size(), 10u);
}

// Save writes the whole map and doesn't merge with the old file, so a deleted key is simply absent
// from the next one.
TEST_F(FilePreferencesTest, DeletionsAreDurableAfterSave) {
    {
        auto prefs = Open();
        prefs->SetInt("a", 1);
        prefs->SetInt("b", 2);
        ASSERT_TRUE(prefs->Save());
        prefs->DeleteKey("a");
        ASSERT_TRUE(prefs->Save());
    }
    EXPECT_FALSE(Open()->HasKey("a"));
    EXPECT_TRUE(Open()->HasKey("b"));
    {
        auto prefs = Open();
        prefs->DeleteAll();
        ASSERT_TRUE(prefs->Save());
    }
    EXPECT_TRUE(Open()->Snapshot().empty());
}

TEST_F(FilePreferencesTest, FailedSaveReturnsFalseAndKeepsTheOldFile) {
    auto prefs = Open();
    prefs->SetInt("coins", 100);
    ASSERT_TRUE(prefs->Save());
    const auto before = FileText();

    // Returning false makes the folder's writes fail from here on, while reads still work, as the
    // Open() further down needs.
    folder->SetWriteHook([](const std::filesystem::path&) { return false; });
    prefs->SetInt("coins", 250);
    Corvel::LogCapture log;
    EXPECT_FALSE(prefs->Save());
    EXPECT_TRUE(log.Contains("[FilePreferences] saving"));
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(prefs->GetInt("coins"), 250);  // memory keeps the new value for a later save
    EXPECT_EQ(Open()->GetInt("coins"), 100);
    std::size_t files = 0;
    // Adds 1 for each regular file, so a leftover temporary file would make it 2.
    for (auto& e : std::filesystem::directory_iterator(temp.Path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // no temporary file left behind

    // An empty hook lets writes through again. The value of 250 set during the failure is then
    // saved without being set anew.
    folder->SetWriteHook({});
    EXPECT_TRUE(prefs->Save());
    EXPECT_EQ(Open()->GetInt("coins"), 250);
}

// Save looks at the switch inherited from the memory store before it writes, so the file keeps the
// 1 from the first save.
TEST_F(FilePreferencesTest, MemoryStoreFailureSwitchAlsoFailsTheSave) {
    auto prefs = Open();
    prefs->SetInt("k", 1);
    ASSERT_TRUE(prefs->Save());
    prefs->SetFailWrites(true);
    prefs->SetInt("k", 2);
    EXPECT_FALSE(prefs->Save());
    EXPECT_EQ(Open()->GetInt("k"), 1);
}

TEST_F(FilePreferencesTest, FileIsOwnerOnly) {
    auto prefs = Open();
    prefs->SetString("token", "secret");
    ASSERT_TRUE(prefs->Save());
    struct stat st {};
    ASSERT_EQ(::stat((temp.Path() / FilePreferences::DEFAULT_FILE_NAME).c_str(), &st), 0);
    // The mask removes the file type bits from st_mode. What is left must be read and write for
    // the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Runs the same checks for each unusable text in the list below. The texts are C strings, so none
// of them can contain a zero byte.
class CorruptFileTest : public FilePreferencesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CorruptFileTest, StartsEmptyKeepsACopyAndIsReplacedOnlyBySave) {
    const std::string corrupt = GetParam();
    temp.Put(FilePreferences::DEFAULT_FILE_NAME, corrupt);
    Corvel::LogCapture log;
    auto prefs = Open();
    EXPECT_TRUE(prefs->LoadFailed());
    EXPECT_TRUE(prefs->Snapshot().empty());
    EXPECT_TRUE(log.Contains("is unusable"));
    // The copy must match byte for byte, whatever the reason for the refusal was.
    EXPECT_EQ(temp.Get(std::string(FilePreferences::DEFAULT_FILE_NAME) + ".corrupt"), corrupt);

    prefs->SetInt("fresh", 1);
    EXPECT_EQ(FileText(), corrupt);  // untouched until a save
    ASSERT_TRUE(prefs->Save());
    // The flag drops with the successful save, and not only when the file is opened again.
    EXPECT_FALSE(prefs->LoadFailed());
    auto reopened = Open();
    EXPECT_FALSE(reopened->LoadFailed());
    EXPECT_EQ(reopened->GetInt("fresh"), 1);
}

// The cases stop Parse at different checks: the cut-off text and the binary bytes aren't JSON, the
// array and the object without a format are no preferences file, 99 is newer than version 1, "1"
// is text and not a number, and the last one has an array for its values.
INSTANTIATE_TEST_SUITE_P(Files, CorruptFileTest,
                         ::testing::Values("", "{\"format\":\"corvel-preferences\",\"version\":1,\"values\":{",
                                           "\x01\x02 binary \xff", "[1,2,3]", "{\"values\":{}}",
                                           "{\"format\":\"corvel-preferences\",\"version\":99,\"values\":{}}",
                                           "{\"format\":\"corvel-preferences\",\"version\":\"1\",\"values\":{}}",
                                           "{\"format\":\"corvel-preferences\",\"version\":1,\"values\":[]}"));

// Three of the ten entries are good, and each of the other seven breaks a different rule.
// 4294967296 is 2 to the power of 32, which doesn't fit an int, and 1e300 is beyond the float
// range. The file as a whole still counts as loaded.
TEST_F(FilePreferencesTest, BadEntriesAreDroppedAndTheRestLoads) {
    temp.Put(FilePreferences::DEFAULT_FILE_NAME, R"({"format":"corvel-preferences","version":1,"values":{
        "good_int":{"int":7},
        "good_float":{"float":2},
        "good_string":{"string":"s"},
        "too_big":{"int":4294967296},
        "int_as_text":{"int":"7"},
        "float_too_big":{"float":1e300},
        "unknown_kind":{"bool":true},
        "two_kinds":{"int":1,"string":"x"},
        "bad_hex":{"bytes":"zz"},
        "not_an_object":5}})");
    Corvel::LogCapture log;
    auto prefs = Open();
    EXPECT_FALSE(prefs->LoadFailed());
    EXPECT_EQ(prefs->GetInt("good_int"), 7);
    EXPECT_EQ(prefs->GetFloat("good_float"), 2.0f);
    EXPECT_EQ(prefs->GetString("good_string"), "s");
    EXPECT_EQ(prefs->Snapshot().size(), 3u);
    EXPECT_EQ(log.Count("[FilePreferences] dropped unreadable entry"), 7u);
}

TEST_F(FilePreferencesTest, UnreadableFileStartsEmptyWithoutACopy) {
    // A folder with the file's name exists but has no contents to read. This takes the path of a
    // read error and not that of a missing file, and without any bytes there is nothing to copy
    // aside.
    std::filesystem::create_directories(temp.Path() / FilePreferences::DEFAULT_FILE_NAME);  // cannot be read
    Corvel::LogCapture log;
    auto prefs = Open();
    EXPECT_TRUE(prefs->LoadFailed());
    EXPECT_TRUE(prefs->Snapshot().empty());
    EXPECT_TRUE(log.Contains("[FilePreferences] cannot read"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / (std::string(FilePreferences::DEFAULT_FILE_NAME) + ".corrupt")));
}

// Each thread saves after setting its own key, and Save takes its snapshot under the lock.
// Whichever save comes last therefore starts after all four threads have set their 19, so the file
// must hold all of them.
TEST_F(FilePreferencesTest, ConcurrentSavesLeaveTheLatestValues) {
    auto prefs = Open();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, because the loop goes on changing t while the
        // thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                prefs->SetInt("thread" + std::to_string(t), i);
                EXPECT_TRUE(prefs->Save());
            }
        });
    }
    for (auto& th : threads) th.join();
    auto reopened = Open();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(reopened->GetInt("thread" + std::to_string(t)), 19);
}
