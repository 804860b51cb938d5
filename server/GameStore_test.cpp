/*
 * Tests the store against real files in a temporary folder, and the secret hashes it keeps. Many
 * tests write in an inner scope so that the store closes, then open the file again, which shows
 * what reached the disk and not what a live object remembers. Others go round the store, with a
 * plain SQLite connection or the raw bytes, to check the file itself or to spoil it before an open
 * that must fail.
 */
#include "server/GameStore.h"

#include "platform/engine/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace Corvel::Server {
namespace {

// Gives a braced list the type ValueBytes, which EXPECT_EQ needs since it cannot deduce a type
// from bare braces.
ValueBytes Bytes(std::initializer_list<std::uint8_t> b) { return ValueBytes(b); }

// Binary mode keeps the bytes as they are on disk, which the comparisons need. A file that cannot
// be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// GoogleTest builds a new fixture for each test, so each one has its own folder_ and begins
// without a store.
class GameStoreTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return folder_.Path() / "store.sqlite3"; }

    // One of every kind of row, with an update that must keep the order of first writing.
    static StateRows Sample() {
        // Hashes are salted anew on each call, so two samples differ in their salts and digests
        // though the secrets are the same.
        StateRows rows;
        rows.accounts = {{1001, "dev-a", SecretHash::Of("secret-a"), "Ann"}, {1002, "dev-b", SecretHash::Of("secret-b"), ""}};
        rows.attributes = {{1001, "regTS", Bytes({0xce, 1, 2, 3, 4})}, {1001, "money", Bytes({0x0a})},
                           {1002, "money", Bytes({0x05})}};
        rows.variables = {{"champTourEnabled", Bytes({0x01})}, {"champTourBotPlayMaxK", Bytes({0xcb, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0})}};
        rows.scores = {{"levelsFinished", 1001, 3, "", ""}, {"levelsFinished", 1002, 7.5, "{\"name\":\"B\"}", "x"}};
        // One entry without a place and one with, so both the NULL and the number branch of Commit
        // and Load are used.
        rows.championship = {{1, 1001, 40, std::nullopt}, {1, 1002, 12, 3}};
        rows.socialLogins = {{"fb", "fb-1", SecretHash::Of("token-1"), 1001}, {"fb", "fb-2", {}, 1002}};
        rows.clans = {{1, Bytes({0x80})}};
        return rows;
    }

    TempFolder folder_;
};

// Commits the sample, changes parts of it in a second commit, and reads the result through a new
// store object.
TEST_F(GameStoreTest, AReopenedStoreHasEveryRowInTheOrderFirstWritten) {
    StateRows sample = Sample();
    {
        GameStore store(File());
        store.Commit(sample);
        StateRows update;
        // Changes the first of three attributes. Were the row deleted and inserted again, its
        // rowid would grow and it would come back last.
        update.attributes = {{1001, "regTS", Bytes({0xce, 9, 9, 9, 9})}};
        // The upsert overwrites all columns but the id, so uid and password are given again to
        // change the name alone.
        update.accounts = {{1002, "dev-b", sample.accounts[1].password, "Bea"}};
        // Takes the entry from 40 points and no place to 55 points and place 1; the entry of user
        // 1002 must keep its place 3.
        update.championship = {{1, 1001, 55, 1}};
        // Adds clan 2 and removes clan 1 in the same commit, so a single clan is left, with id 2.
        update.clans = {{2, Bytes({0x81, 0xa1, 'n', 0x01})}};
        update.removedClans = {1};
        store.Commit(update);
        store.AppendLogs({"{\"m\":\"one\"}", "{\"m\":\"two\"}"}, 1700000000);
    }
    GameStore store(File());
    const StateRows rows = store.Load();

    ASSERT_EQ(rows.accounts.size(), 2u);
    EXPECT_EQ(rows.accounts[0].uid, "dev-a");
    EXPECT_EQ(rows.accounts[0].name, "Ann");
    EXPECT_TRUE(rows.accounts[0].password.Matches("secret-a"));
    EXPECT_FALSE(rows.accounts[0].password.Matches("secret-b"));
    EXPECT_EQ(rows.accounts[1].name, "Bea");
    EXPECT_TRUE(rows.accounts[1].password.Matches("secret-b"));

    ASSERT_EQ(rows.attributes.size(), 3u);
    EXPECT_EQ(rows.attributes[0].key, "regTS");  // updated in place: still first
    EXPECT_EQ(rows.attributes[0].value, Bytes({0xce, 9, 9, 9, 9}));
    EXPECT_EQ(rows.attributes[1].key, "money");
    EXPECT_EQ(rows.attributes[2].userId, 1002);

    ASSERT_EQ(rows.variables.size(), 2u);
    EXPECT_EQ(rows.variables[1].value, sample.variables[1].value);
    ASSERT_EQ(rows.scores.size(), 2u);
    EXPECT_EQ(rows.scores[1].score, 7.5);
    EXPECT_EQ(rows.scores[1].info, "{\"name\":\"B\"}");
    EXPECT_EQ(rows.scores[1].customInfo, "x");
    ASSERT_EQ(rows.championship.size(), 2u);
    EXPECT_EQ(rows.championship[0].points, 55);
    EXPECT_EQ(rows.championship[0].finishedPlace, 1);
    EXPECT_EQ(rows.championship[1].finishedPlace, 3);
    ASSERT_EQ(rows.socialLogins.size(), 2u);
    EXPECT_TRUE(rows.socialLogins[0].token.Matches("token-1"));
    EXPECT_TRUE(rows.socialLogins[1].token.Empty());
    ASSERT_EQ(rows.clans.size(), 1u);
    EXPECT_EQ(rows.clans[0].id, 2);

    // Logs have to be asked for separately, as Load does not return them.
    const auto logs = store.Logs();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[1].body, "{\"m\":\"two\"}");
    EXPECT_EQ(logs[1].receivedAt, 1700000000);
    EXPECT_EQ(store.LogCount(), 2u);
}

// The sample holds two variables and the later commit replaces them with one, so finding exactly
// one row shows that the clear came before the insert.
TEST_F(GameStoreTest, SettingsAndAReplacedVariableListOutliveAReopen) {
    {
        GameStore store(File());
        store.Commit(Sample());
        StateRows settings;
        settings.settings = {{"championship", Bytes({0x80})}, {"championshipRound", Bytes({0x01})}};
        store.Commit(settings);
        // One request: the list goes and a new one comes, and a setting changes in place.
        StateRows replace;
        replace.clearVariables = true;
        replace.variables = {{"pointsEnabled", Bytes({0x00})}};
        replace.settings = {{"championship", Bytes({0x81, 0xa1, 'x', 0x02})}};
        store.Commit(replace);
    }
    // The temporary store closes at the end of this statement; the rows are returned by value and
    // outlive it.
    const StateRows rows = GameStore(File()).Load();
    ASSERT_EQ(rows.variables.size(), 1u);
    EXPECT_EQ(rows.variables[0].key, "pointsEnabled");
    ASSERT_EQ(rows.settings.size(), 2u);
    // Still first after its value changed, as settings too are loaded by rowid.
    EXPECT_EQ(rows.settings[0].key, "championship");
    EXPECT_EQ(rows.settings[0].value, Bytes({0x81, 0xa1, 'x', 0x02}));
    EXPECT_EQ(rows.settings[1].key, "championshipRound");
    EXPECT_EQ(rows.championship.size(), 2u);  // the rest is untouched
}

TEST_F(GameStoreTest, UsesAWriteAheadLogAndRecordsItsSchemaVersion) {
    { GameStore store(File()); }
    // A second, read-only connection sees what the file records. The log mode and user_version are
    // stored in the file, so they can be checked after the store has closed.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(File().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto one = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        // Copies the text into a string before the statement is finalized, which frees SQLite's
        // buffer.
        std::string out = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
        sqlite3_finalize(s);
        return out;
    };
    EXPECT_EQ(one("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(one("PRAGMA user_version"), std::to_string(GameStore::SchemaVersion()));
    sqlite3_close(db);
}

// Searches the raw bytes for the two secrets, once with the store open and once after it has
// closed.
TEST_F(GameStoreTest, NeverHoldsADevicePasswordOrTokenInTheClear) {
    const std::string password = "6f6cb9954baad48b971e2f95f3fe4e94";
    const std::string token = "social-token-0123456789";
    {
        GameStore store(File());
        StateRows rows;
        rows.accounts = {{1001, "dev-a", SecretHash::Of(password), ""}};
        rows.socialLogins = {{"fb", "fb-1", SecretHash::Of(token), 1001}};
        store.Commit(rows);
        // Still open: the rows may sit in the write-ahead log as well as in the file.
        for (const char* suffix : {"", "-wal"}) {
            const std::string bytes = ReadAll(File().string() + suffix);
            EXPECT_EQ(bytes.find(password), std::string::npos) << suffix;
            EXPECT_EQ(bytes.find(token), std::string::npos) << suffix;
        }
    }
    // Closing the last connection normally moves the log's content into the main file, so the rows
    // are looked for there once more.
    EXPECT_EQ(ReadAll(File()).find(password), std::string::npos);
}

// Two commits fail for different reasons, a missing account and a uid already taken, and neither
// may leave a row behind.
TEST_F(GameStoreTest, AFailedRequestWritesNothingOfIt) {
    GameStore store(File());
    StateRows first;
    first.accounts = {{1001, "dev-a", SecretHash::Of("p"), ""}};
    store.Commit(first);

    StateRows bad;
    bad.accounts = {{1002, "dev-b", SecretHash::Of("q"), ""}};
    // The account and the first attribute are accepted before the second attribute breaks the
    // foreign key, so there are good rows to undo.
    bad.attributes = {{1002, "money", Bytes({0x01})}, {4242, "money", Bytes({0x02})}};  // no user 4242
    EXPECT_THROW(store.Commit(bad), StoreError);
    StateRows duplicate;
    // Id 1003 is new, so the upsert's conflict clause on id does not apply and the UNIQUE rule on
    // uid raises the error.
    duplicate.accounts = {{1003, "dev-a", SecretHash::Of("r"), ""}};  // the uid is taken
    EXPECT_THROW(store.Commit(duplicate), StoreError);

    const StateRows rows = store.Load();
    ASSERT_EQ(rows.accounts.size(), 1u);
    EXPECT_EQ(rows.accounts[0].id, 1001);
    EXPECT_TRUE(rows.attributes.empty());
    // And the store goes on working.
    StateRows next;
    // SQLite does not nest transactions, so this commit would fail if a failed one had left its
    // own open.
    next.attributes = {{1001, "money", Bytes({0x03})}};
    store.Commit(next);
    EXPECT_EQ(store.Load().attributes.size(), 1u);
}

TEST_F(GameStoreTest, TextIsBoundNeverSpliced) {
    // Pasted into a VALUES list, this would close the string and the insert, then drop the table.
    // Bound as a parameter it is plain text, and must come back letter for letter.
    const std::string hostile = "x'); DROP TABLE accounts; --";
    GameStore store(File());
    StateRows rows;
    rows.accounts = {{1001, hostile, SecretHash::Of("p"), hostile}};
    rows.attributes = {{1001, hostile, Bytes({0xc0})}};
    store.Commit(rows);
    const StateRows back = store.Load();
    ASSERT_EQ(back.accounts.size(), 1u);
    EXPECT_EQ(back.accounts[0].uid, hostile);
    EXPECT_EQ(back.attributes[0].key, hostile);
}

TEST_F(GameStoreTest, ADamagedOrForeignFileIsRefusedWithAClearErrorAndLeftAsItWas) {
    // A store with enough rows to span many pages, to damage in the middle.
    {
        GameStore store(File());
        StateRows rows;
        rows.accounts = {{1001, "dev-a", SecretHash::Of("p"), ""}};
        // The values alone come to 2000 x 40 = 80000 bytes, well over the 40000 asserted below.
        for (int i = 0; i < 2000; ++i) rows.attributes.push_back({1001, "key" + std::to_string(i), ValueBytes(40, 0x11)});
        store.Commit(rows);
    }
    const std::string good = ReadAll(File());
    // Makes sure that the range overwritten next, which ends at byte 12288, lies inside the file.
    ASSERT_GT(good.size(), 40000u);
    std::string middle = good;
    // With SQLite's usual page size of 4096 bytes this spoils exactly the third page and leaves
    // the header on the first intact, so the damage has to be found by the check of the pages.
    for (std::size_t i = 8192; i < 8192 + 4096; ++i) middle[i] = static_cast<char>(0xA5);

    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    // The first case also expects SQLite's own message; the other two expect the store's prefix
    // alone.
    const Case cases[] = {
        {"not a database", std::string(5000, 'z'), "damaged or not a store: file is not a database"},
        {"cut short", good.substr(0, good.size() / 2), "damaged or not a store"},
        {"pages overwritten", middle, "damaged or not a store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder_.Path() / (std::string(c.name) + ".sqlite3");
        // The temporary stream is flushed and closed at the end of the statement, before the store
        // opens the file.
        std::ofstream(file, std::ios::binary) << c.bytes;
        try {
            GameStore store(file);
            // Records a failure without throwing, so the handler below does not swallow it.
            ADD_FAILURE() << "opened";
        } catch (const StoreError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(file.string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
        // Holds because the constructor throws before it switches the file to a write-ahead log.
        EXPECT_EQ(ReadAll(file), c.bytes);
    }
}

// Raises the recorded version to one above SchemaVersion() through a plain connection; the tables
// stay the same, so the number alone must cause the refusal.
TEST_F(GameStoreTest, AStoreOfANewerSchemaIsRefused) {
    { GameStore store(File()); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    const std::string bump = "PRAGMA user_version=" + std::to_string(GameStore::SchemaVersion() + 1);
    ASSERT_EQ(sqlite3_exec(db, bump.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    try {
        GameStore store(File());
        ADD_FAILURE() << "opened";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
}

// The same password hashed twice must give different salts and digests, so equal passwords cannot
// be told from the stored rows.
TEST(SecretHashTest, MatchesOnlyItsSecretAndSaltsEachHash) {
    const SecretHash a = SecretHash::Of("password");
    const SecretHash b = SecretHash::Of("password");
    EXPECT_TRUE(a.Matches("password"));
    EXPECT_FALSE(a.Matches("Password"));
    EXPECT_FALSE(a.Matches(""));
    EXPECT_NE(a.salt, b.salt);
    EXPECT_NE(a.digest, b.digest);
    // A hash that was never set matches nothing, not even the empty string; the sample's login
    // without a token relies on such a hash.
    EXPECT_FALSE(SecretHash{}.Matches(""));
    // 16 is a count of bytes, and each byte becomes two hex digits: 32 characters.
    EXPECT_EQ(SecretHash::RandomHex(16).size(), 32u);
    EXPECT_NE(SecretHash::RandomHex(16), SecretHash::RandomHex(16));
}

}  // namespace
}  // namespace Corvel::Server
