/*
 * Loads small prize tables through BrivoTable and checks which source supplies the rows, what is
 * left in the cache folder, and which flags and log lines a failure leaves. Each test builds its
 * own TableTestEnvironment, which holds the cache and built-in files, the host, the clock and the
 * log, and passes them to the table as TableSources. Loads that may download run on a worker,
 * while the test thread moves the clock so that pauses cost no real time. Four groups are
 * table-driven: a case struct, a parameterised test and a list of labelled cases. The order in
 * every load is cache, then built-in, then network.
 */
#include "backend/tables/BrivoTable.h"

#include "backend/tables/testing/TableTestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;
using Testing::PrizeTable;
using Testing::PrizeWrapper;
using Testing::RewardOf;
using Testing::Rows;
using Testing::TableTestEnvironment;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Location = BrivoTableBase::LoadingLocation;
using Host = Corvel::Test::HttpHost;

// Runs one load on a worker while the test moves the clock over the pauses between downloads.
struct LoadRun {
    // A shared future can be read more than once, so a test may wait on it, let Finish use it, or
    // call get itself to see an exception.
    std::shared_future<bool> result;
    bool Finish(TableTestEnvironment& env) {
        // The && matters: get is reached only after Drive reports true, so a load that never ends
        // gives false here and does not block the test. An exception from the load comes out of
        // get.
        return env.Drive(result, {BrivoTableBase::RETRY_PAUSE_MS}) && result.get();
    }
};

LoadRun StartLoad(TableTestEnvironment& env, PrizeTable& table, std::string name, std::int64_t version,
                  CancellationToken token = {}, TableSources sources = {}) {
    // The clock marks sources that were filled in. A test that changes them must start from
    // env.Sources(), as anything without a clock is replaced as a whole.
    if (!sources.clock) sources = env.Sources();
    return {table.LoadAsync<PrizeWrapper>(std::move(name), version, std::move(token), std::move(sources))};
}

// ---- where the rows come from ----

struct SourceCase {
    const char* label;
    // Above zero only a file of this very version counts, in the cache and among the built-in
    // files alike; with 0 the highest version found is taken.
    std::int64_t version;
    std::vector<std::pair<std::string, std::string>> cached;   // file name, JSON
    std::vector<std::pair<std::string, std::string>> builtIn;  // file name, JSON
    std::vector<std::pair<std::int64_t, std::string>> hosted;  // version, JSON
    Location from;
    int reward;                          // of row 1
    std::size_t downloads;               // table requests at the host
    std::set<std::string> cacheAfter;    // the cache folder's files after the load
};

// Makes the test framework print the label of a failing case in place of the raw bytes of the
// struct.
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.label; }

class TableSourceTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(TableSourceTest, FirstSourceThatHasTheTableWins) {
    const SourceCase& c = GetParam();
    TableTestEnvironment env;
    for (auto& [file, json] : c.cached) env.PutCached(file, json);
    for (auto& [file, json] : c.builtIn) env.PutBuiltIn(file, json);
    // Tables are hosted under base "a", the one these loads ask.
    for (auto& [version, json] : c.hosted) env.host.SetTable("a", "Prizes", version, json);

    PrizeTable table;
    ASSERT_TRUE(StartLoad(env, table, "Prizes", c.version).Finish(env));

    EXPECT_TRUE(table.Loaded());
    EXPECT_FALSE(table.LoadingFailed());
    EXPECT_EQ(table.LoadedFrom(), c.from);
    EXPECT_EQ(RewardOf(table, 1), c.reward);
    // A count of 0 shows that the host was not even asked once an earlier source had the table.
    EXPECT_EQ(env.host.Requests().size(), c.downloads);
    EXPECT_EQ(env.CachedFiles(), c.cacheAfter);
    // A download at version 0 is not cached, so there is no file to compare then. The name can be
    // fixed because the network cases with a version all use 5. The stored bytes must equal the
    // host's gzip bytes, not a repacked copy.
    if (c.from == Location::Network && c.version >= 1) {
        EXPECT_EQ(env.Cached("5_Prizes.json.gz"), Host::GzipBytes(c.hosted.at(0).second));
    }
}

// The source that should win holds kNew in every case below, so the expected reward is 20
// throughout. The rows with 10 or 99 sit in files that must lose, which makes a wrong pick visible
// by its number.
const std::string kOld = Rows({{1, 10}});
const std::string kNew = Rows({{1, 20}});
const std::string kOther = Rows({{1, 99}});

// In the first version 0 case the files numbered 9 and 8 are higher than 7 but belong to other
// names, and "x" is no version, so 7_Prizes wins. At version 5 a cached or built-in copy numbered
// 4 is passed over, even when the next step is a download. The labels become test names, so they
// must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Sources, TableSourceTest,
    ::testing::Values(
        SourceCase{"CachedVersionBeatsBuiltInAndHost", 5, {{"5_Prizes.json.gz", kNew}}, {{"5_prizes.jsongz", kOld}},
                   {{5, kOld}}, Location::Cache, 20, 0, {"5_Prizes.json.gz"}},
        // Version 0 takes the newest cached copy of exactly this table, not one of a longer name
        // ending in it, nor one of another case.
        SourceCase{"VersionZeroTakesNewestCachedCopyOfExactName", 0,
                   {{"3_Prizes.json.gz", kOld}, {"7_Prizes.json.gz", kNew}, {"9_BigPrizes.json.gz", kOther},
                    {"8_prizes.json.gz", kOther}, {"x_Prizes.json.gz", kOther}},
                   {}, {}, Location::Cache, 20, 0,
                   {"3_Prizes.json.gz", "7_Prizes.json.gz", "9_BigPrizes.json.gz", "8_prizes.json.gz",
                    "x_Prizes.json.gz"}},
        SourceCase{"BuiltInVersionWhenNotCachedIsNotCached", 5, {{"4_Prizes.json.gz", kOther}},
                   {{"5_prizes.jsongz", kNew}}, {{5, kOld}}, Location::BuiltIn, 20, 0, {"4_Prizes.json.gz"}},
        SourceCase{"VersionZeroTakesNewestBuiltInOfExactName", 0, {},
                   {{"2_prizes.jsongz", kOld}, {"4_prizes.jsongz", kNew}, {"6_bigprizes.jsongz", kOther}}, {},
                   Location::BuiltIn, 20, 0, {}},
        SourceCase{"DownloadAtAVersionIsCached", 5, {}, {{"4_prizes.jsongz", kOther}}, {{5, kNew}},
                   Location::Network, 20, 1, {"5_Prizes.json.gz"}},
        SourceCase{"DownloadAtVersionZeroIsNotCached", 0, {}, {}, {{0, kNew}}, Location::Network, 20, 1, {}},
        // A cached copy that cannot be read costs only that source, and the good download
        // replaces it.
        SourceCase{"UnreadableCacheFallsThroughAndIsReplaced", 5, {{"5_Prizes.json.gz", "{\"list\": ["}}, {},
                   {{5, kNew}}, Location::Network, 20, 1, {"5_Prizes.json.gz"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(BrivoTableTest, DownloadedBytesAreCachedUnchangedAndAnExistingCopyIsKept) {
    TableTestEnvironment env;
    env.host.SetTable("a", "Prizes", 5, kNew);
    env.host.SetTable("a", "Other", 6, kNew);
    // The cached copy differs from the hosted one of the same version (10 against 20), so both a
    // needless download and an overwritten file would be noticed.
    env.PutCachedBytes("6_Other.json.gz", Host::GzipBytes(kOld));  // readable: loads from cache

    PrizeTable prizes;
    ASSERT_TRUE(StartLoad(env, prizes, "Prizes", 5).Finish(env));
    EXPECT_EQ(env.Cached("5_Prizes.json.gz"), Host::GzipBytes(kNew));
    EXPECT_TRUE(env.log.Contains("[BrivoTable] Table ready - Prizes"));
    EXPECT_TRUE(env.log.Contains("[BrivoTable] Save to cache " + env.CachePath("5_Prizes.json.gz")));

    PrizeTable other;
    ASSERT_TRUE(StartLoad(env, other, "Other", 6).Finish(env));
    EXPECT_EQ(other.LoadedFrom(), Location::Cache);
    EXPECT_EQ(env.Cached("6_Other.json.gz"), Host::GzipBytes(kOld));
}

TEST(BrivoTableTest, CacheWriteGoesThroughATemporaryFileSoAFailedWriteLeavesNoTable) {
    TableTestEnvironment env;
    env.host.SetTable("a", "Prizes", 5, kNew);
    TableSources sources = env.Sources();
    std::set<std::string> seenMidWrite;
    // Starts as true so that the check below fails if the hook never runs.
    bool targetExistedMidWrite = true;
    // Called with the final path while the write is under way; returning false makes the write
    // fail at that point. The lambda refers to locals of this test, so the load has to finish
    // before they go, which Finish sees to.
    sources.cacheWriteHook = [&](const std::filesystem::path& target) {
        targetExistedMidWrite = std::filesystem::exists(target);
        seenMidWrite = env.CachedFiles();
        return false;  // the disk is full half-way
    };

    PrizeTable table;
    ASSERT_TRUE(StartLoad(env, table, "Prizes", 5, {}, sources).Finish(env));

    EXPECT_FALSE(targetExistedMidWrite);
    ASSERT_EQ(seenMidWrite.size(), 1u);
    EXPECT_THAT(*seenMidWrite.begin(), ::testing::StartsWith("5_Prizes.json.gz.tmp"));
    // The temporary file has to go as well. Left behind, it would be half a table that no later
    // load cleans from this listing.
    EXPECT_THAT(env.CachedFiles(), IsEmpty());
    EXPECT_TRUE(env.log.Contains("[BrivoTable] Failed to save to cache - Prizes - "));
    EXPECT_TRUE(table.Loaded());  // a failed cache write costs nothing else
    EXPECT_EQ(RewardOf(table, 1), 20);
}

// ---- downloads that fail ----

struct DownloadCase {
    const char* label;
    // The host answers request n with reply n and repeats the last one after that, so a single 404
    // is enough for three failing attempts.
    std::vector<Host::Reply> replies;
    bool loaded;
    // Not simply the opposite of loaded: a load that ends in a timeout leaves both false.
    bool loadingFailed;
    std::size_t attempts;
    std::vector<std::string> lines;  // in order, among the table's lines
};

void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.label; }

class TableDownloadTest : public ::testing::TestWithParam<DownloadCase> {};

std::string Gz(const std::string& json) { return Host::GzipBytes(json); }

TEST_P(TableDownloadTest, AttemptsAndLines) {
    const DownloadCase& c = GetParam();
    TableTestEnvironment env;
    const std::string path = Host::TablePath("a", "Prizes", 5);
    env.host.SetReplies(path, c.replies);

    PrizeTable table;
    TableSources sources = env.Sources();
    // Small enough for the 5000-byte body to exceed it, while the tiny gzip tables stay well
    // below.
    sources.maxFileBytes = 4096;
    auto run = StartLoad(env, table, "Prizes", 5, {}, sources);
    // A held reply is answered by nobody: once the download waiting for it sleeps on its deadline,
    // the test lets the 3 s pass.
    auto latestIsHeld = [&] {
        // With the replies {500, held}, one request gives index 0 (not held) and two give index 1
        // (held); later counts are clamped to the last index. The n > 0 test comes first because 0
        // - 1 would wrap around to a huge index.
        const std::size_t n = env.host.RequestCount(path);
        return n > 0 && c.replies[std::min(n, c.replies.size()) - 1].hold;
    };
    // A limit in real time, so that a load that hangs makes the test fail and not run forever.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (run.result.wait_for(1ms) != std::future_status::ready && std::chrono::steady_clock::now() < end) {
        // With 0ms this only looks whether someone sleeps on the retry pause. The clock moves just
        // when a sleeper is there, so no step is spent before the load has reached its pause.
        if (env.clock->WaitForSleep(BrivoTableBase::RETRY_PAUSE_MS, 0ms))
            env.clock->Advance(BrivoTableBase::RETRY_PAUSE_MS);
        // Checking for a held reply first keeps the clock from passing the deadline of a download
        // that is about to be answered, which would turn a good reply into a timeout.
        if (latestIsHeld() && env.clock->WaitForSleep(BrivoTableBase::DOWNLOAD_TIMEOUT_MS, 0ms))
            env.clock->Advance(BrivoTableBase::DOWNLOAD_TIMEOUT_MS);
    }
    // Stops the test here if the load is still running, as get below would block.
    ASSERT_EQ(run.result.wait_for(0ms), std::future_status::ready);

    EXPECT_EQ(run.result.get(), c.loaded);
    EXPECT_EQ(table.Loaded(), c.loaded);
    EXPECT_EQ(table.LoadingFailed(), c.loadingFailed);
    EXPECT_EQ(env.host.RequestCount(path), c.attempts);
    std::vector<std::string> lines;
    for (const auto& text : env.log.Texts()) {
        // Keeps only the lines about attempts and outcome, so cache messages do not disturb the
        // comparison. Cutting at the tag removes whatever the log puts in front of it. No expected
        // line contains two of the keys, so none is collected twice.
        for (const char* key : {"Failed to load table", "Failed to parse table", "Retry #", "Table ready"})
            if (text.find(key) != std::string::npos) lines.push_back(text.substr(text.find("[BrivoTable]")));
    }
    EXPECT_EQ(lines, c.lines);
    if (!c.loaded) {
        EXPECT_THAT(env.CachedFiles(), IsEmpty());
    }
    // Lets go of a reply still held by the host, after the checks and before the environment is
    // torn down.
    env.host.ReleaseHeld();
}

Host::Reply Status(int status) {
    Host::Reply r;
    r.status = status;
    r.body = "no";
    return r;
}
// Sets only the body; the other fields keep their defaults, which count as a successful answer, as
// the truncated-then-good case shows.
Host::Reply Body(std::string body) {
    Host::Reply r;
    r.body = std::move(body);
    return r;
}
Host::Reply Held() {
    Host::Reply r;
    r.hold = true;
    return r;
}

// Lines are compared as whole texts, so the three spaces before the bracket are part of what is
// expected.
const std::string kLoaderFailed = "[BrivoTable] Failed to load table - Prizes   (loader failed)";
const std::string kRetry1 = "[BrivoTable] Retry #1 to load table - Prizes";
const std::string kRetry2 = "[BrivoTable] Retry #2 to load table - Prizes";

// Three attempts are the first one plus two retries, with no further retry line after the third. A
// bad status, an oversized body and a broken gzip are all retried, but a timeout ends the load at
// once, hence two attempts in the first case. The oversized body is reported as a loader failure
// because it is stopped before anything is unpacked.
INSTANTIATE_TEST_SUITE_P(
    Downloads, TableDownloadTest,
    ::testing::Values(
        DownloadCase{"ServerErrorThenTimeoutEndsAtOnce", {Status(500), Held()}, false, false, 2,
                     {kLoaderFailed, kRetry1, "[BrivoTable] Failed to load table - Prizes   (timeout)"}},
        DownloadCase{"ThreeNotFoundsFail", {Status(404)}, false, true, 3,
                     {kLoaderFailed, kRetry1, kLoaderFailed, kRetry2, kLoaderFailed}},
        DownloadCase{"CorruptGzipIsRetriedThenFails", {Body(Host::Corrupted(Gz(kNew), 0))}, false, true, 3,
                     {"[BrivoTable] Failed to parse table - Prizes - gzip Corrupt", kRetry1,
                      "[BrivoTable] Failed to parse table - Prizes - gzip Corrupt", kRetry2,
                      "[BrivoTable] Failed to parse table - Prizes - gzip Corrupt"}},
        DownloadCase{"TruncatedBodyThenGoodOne",
                     {Body(Host::Truncated(Gz(kNew), 10)), Body(Gz(kNew))}, true, false, 2,
                     {"[BrivoTable] Failed to parse table - Prizes - gzip Truncated", kRetry1,
                      "[BrivoTable] Table ready - Prizes"}},
        DownloadCase{"BodyOverTheCapIsAFailedLoad", {Body(std::string(5000, 'x'))}, false, true, 3,
                     {kLoaderFailed, kRetry1, kLoaderFailed, kRetry2, kLoaderFailed}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(BrivoTableTest, InflatedTextOverTheCapIsAFailedParse) {
    TableTestEnvironment env;
    // The text is 10017 characters long and valid JSON, nearly all of it spaces, so it packs into
    // very few bytes. Only the limit of 1000 on the unpacked text can make it fail, not the size
    // of the download or the syntax.
    env.host.SetTable("a", "Prizes", 5, "{\"list\":[]," + std::string(10000, ' ') + "\"x\":1}");
    TableSources sources = env.Sources();
    sources.maxTextBytes = 1000;
    PrizeTable table;
    EXPECT_FALSE(StartLoad(env, table, "Prizes", 5, {}, sources).Finish(env));
    // One line per attempt: a failed parse is retried just like a failed download.
    EXPECT_EQ(env.log.Count("[BrivoTable] Failed to parse table - Prizes - gzip TooLarge"), 3u);
}

// ---- what a file holds ----

struct ContentCase {
    const char* label;
    std::string json;
    bool ok;
    std::map<int, int> rows;  // id -> reward
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.label; }

class TableContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(TableContentTest, ReadsRowsOrFails) {
    const ContentCase& c = GetParam();
    const std::string gz = Gz(c.json);
    // The span only points into gz, so that string has to stay alive and unchanged through both
    // reads.
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(gz.data()), gz.size());
    if (!c.ok) {
        // Accepts an exception of any type, since the bad files fail at different stages, from
        // JSON syntax to the range of a number.
        EXPECT_ANY_THROW(PrizeTable::ReadGZip<PrizeWrapper>(bytes, TableSources::MAX_TABLE_TEXT_BYTES));
        return;
    }
    auto items = PrizeTable::ReadGZip<PrizeWrapper>(bytes, TableSources::MAX_TABLE_TEXT_BYTES);
    ASSERT_TRUE(items);
    std::map<int, int> rows;
    for (auto& [id, row] : *items) {
        // The map key must be the row's own id; comparing rewards alone would not show a row filed
        // under the wrong key.
        EXPECT_EQ(row->id, id);
        rows[id] = row->reward;
    }
    EXPECT_EQ(rows, c.rows);
}

// A row without an id is filed under 0, so {"reward":3} becomes the pair 0 and 3. Of two rows with
// id 1 the later stays. 2147483648 is one more than a 32-bit signed id can hold. The id "1" as
// text fails with this wrapper, although the logic table's own reader converts such texts. A
// missing or null "list" means no rows, while one that is a number is a fault.
INSTANTIATE_TEST_SUITE_P(
    Content, TableContentTest,
    ::testing::Values(ContentCase{"Rows", Rows({{1, 10}, {2, 20}}), true, {{1, 10}, {2, 20}}},
                      ContentCase{"RepeatedIdReplacesEarlierRow", Rows({{1, 10}, {1, 11}}), true, {{1, 11}}},
                      ContentCase{"NoListIsEmpty", "{\"other\":1}", true, {}},
                      ContentCase{"NullListIsEmpty", "{\"list\":null}", true, {}},
                      ContentCase{"NullFileIsEmpty", "null", true, {}},
                      ContentCase{"MissingKeysKeepDefaults", "{\"list\":[{\"reward\":3},{\"id\":4}]}", true,
                                  {{0, 3}, {4, 0}}},
                      ContentCase{"ExtraKeysAreIgnored", "{\"list\":[{\"id\":1,\"reward\":2,\"x\":[1]}]}", true,
                                  {{1, 2}}},
                      ContentCase{"NullRowFails", "{\"list\":[null]}", false, {}},
                      ContentCase{"ListThatIsNotAnArrayFails", "{\"list\":5}", false, {}},
                      ContentCase{"IdOutOfRangeFails", "{\"list\":[{\"id\":2147483648}]}", false, {}},
                      ContentCase{"IdThatIsTextFails", "{\"list\":[{\"id\":\"1\"}]}", false, {}},
                      ContentCase{"TopLevelArrayFails", "[1]", false, {}},
                      ContentCase{"NotJsonFails", "{\"list\":[", false, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(BrivoTableTest, EmptyTableIsLoadedAndFindsNothing) {
    TableTestEnvironment env;
    env.PutBuiltIn("5_prizes.jsongz", "{\"list\":null}");
    PrizeTable table;
    std::shared_ptr<const Testing::PrizeRow> row;
    // Before a load there is no row map at all (Items is null); after loading an empty table there
    // is a map with nothing in it. A lookup returns false in both states, so only Items and Loaded
    // tell them apart.
    EXPECT_FALSE(table.TryGetValue(1, row));  // before any load
    EXPECT_EQ(table.Items(), nullptr);

    ASSERT_TRUE(StartLoad(env, table, "Prizes", 5).Finish(env));
    EXPECT_TRUE(table.Loaded());
    ASSERT_NE(table.Items(), nullptr);
    EXPECT_TRUE(table.Items()->empty());
    EXPECT_FALSE(table.TryGetValue(0, row));
    EXPECT_EQ(row, nullptr);
}

// A table read by a hand-written reader of the parsed record.
struct HandRow : BrivoTableItem {
    std::string label;
};
struct HandWrapper : BrivoTableItemsListWrapper<HandRow> {
    // The name turns up in the log when a table is read through this wrapper, which the test below
    // looks for.
    static constexpr const char* TYPE_NAME = "HandWrapper";
    static std::shared_ptr<HandWrapper> FromTableData(const BrivoObjectPtr& data) {
        if (!data) return nullptr;
        // A missing "list" falls back to null, and the reader then returns none, which the table
        // treats as having no rows.
        auto list = data->SafeGetValue<BrivoListPtr>("list", nullptr);
        if (!list) return nullptr;
        auto wrapper = std::make_shared<HandWrapper>();
        auto rows = std::make_shared<ItemList>();
        for (const auto& value : *list) {
            auto record = value.AsRecord();
            // This reader skips an element that is not a record, so one bad element costs one row.
            // The logic table's reader throws in the same place and loses the file.
            if (!record) continue;
            auto row = std::make_shared<HandRow>();
            row->id = record->SafeGetValue<int>("id", 0);
            row->label = record->SafeGetString("label", "");
            rows->push_back(row);
        }
        wrapper->list(rows);
        return wrapper;
    }
};

TEST(BrivoTableTest, HandWrittenReaderGetsTheParsedRecord) {
    TableTestEnvironment env;
    env.PutBuiltIn("1_hand.jsongz", "{\"list\":[{\"id\":3,\"label\":\"three\"}]}");
    // The file is the JSON word null, so the reader gets no record and returns none. The load
    // still counts as a success with an empty map.
    env.PutBuiltIn("1_none.jsongz", "null");

    BrivoTable<HandRow> hand;
    ASSERT_TRUE(hand.LoadNow<HandWrapper>("Hand", 1, {}, env.Sources()));
    std::shared_ptr<const HandRow> row;
    ASSERT_TRUE(hand.TryGetValue(3, row));
    EXPECT_EQ(row->label, "three");
    EXPECT_TRUE(env.log.Contains("[BrivoTable] HandWrapper"));

    BrivoTable<HandRow> none;
    ASSERT_TRUE(none.LoadNow<HandWrapper>("None", 1, {}, env.Sources()));
    EXPECT_TRUE(none.Items()->empty());
    EXPECT_TRUE(env.log.Contains("[BrivoTable] parsed_data is null"));
}

// ---- names, cancellation, repeated loads ----

TEST(BrivoTableTest, NameThatWouldLeaveTheCacheFolderIsRefused) {
    TableTestEnvironment env;
    // The third name uses a backslash, a separator on Windows. The fourth needs its explicit
    // length, because a string built from the bare literal would end at the zero character and be
    // just "a".
    for (const std::string& name :
         std::vector<std::string>{"../Escaped", "sub/Prizes", "..\\Escaped", std::string("a\0b", 3), ""}) {
        SCOPED_TRACE(name);
        // A new table for each name, so the flags cannot come from the round before.
        PrizeTable table;
        EXPECT_FALSE(StartLoad(env, table, name, 5).Finish(env));
        EXPECT_FALSE(table.Loaded());
        EXPECT_TRUE(table.LoadingFailed());
    }
    EXPECT_THAT(env.host.Requests(), IsEmpty());
    // Not even the cache folder may be created, so the name is refused before the load touches the
    // disk or the host.
    EXPECT_FALSE(std::filesystem::exists(env.CacheFolder()));
    EXPECT_EQ(env.log.Count("(invalid name)"), 5u);
}

TEST(BrivoTableTest, CancelledTokenEndsTheLoadWithoutCompleting) {
    TableTestEnvironment env;
    // The 500 answer is what brings the second load into its retry pause; a good answer would
    // finish it before the cancel.
    env.host.SetReply(Host::TablePath("a", "Prizes", 5), Status(500));

    // Already cancelled: one line, nothing else.
    CancellationSource early;
    early.Cancel();
    PrizeTable table;
    // A token cancelled beforehand gives a plain false, whereas the cancel during the pause
    // further down throws out of get. Callers have to handle both.
    EXPECT_FALSE(StartLoad(env, table, "Prizes", 5, early.Token()).Finish(env));
    EXPECT_EQ(env.log.Count("[BrivoTable]"), 1u);
    EXPECT_TRUE(env.log.Contains("[BrivoTable] Failed to load table - Prizes   (task canceled)"));

    // Cancelled in the pause between two downloads: the load ends with a cancellation.
    CancellationSource during;
    auto run = StartLoad(env, table, "Prizes", 5, during.Token());
    // Waits until the load really sleeps between its attempts; cancelling earlier could hit the
    // download and test another path.
    ASSERT_TRUE(env.clock->WaitForSleep(BrivoTableBase::RETRY_PAUSE_MS));
    during.Cancel();
    EXPECT_THROW(run.result.get(), BrivoTableLoadCancelled);
    EXPECT_FALSE(table.LoadingFailed());  // left as the host phase set it
    // One request for both loads together: the first made none, and the second made no retry after
    // the cancel.
    EXPECT_EQ(env.host.RequestCount(Host::TablePath("a", "Prizes", 5)), 1u);
}

TEST(BrivoTableTest, SecondLoadOfALoadedTableKeepsItsRows) {
    TableTestEnvironment env;
    env.PutBuiltIn("5_prizes.jsongz", kOld);
    PrizeTable table;
    int finished = 0;
    // The handler throws on each call, yet both loads still return true; the exception is caught
    // and logged, and the counter goes up before the throw.
    table.SetLoadingFinished([&](bool loaded) {
        ++finished;
        throw std::runtime_error("handler broke");
    });
    ASSERT_TRUE(table.LoadNow<PrizeWrapper>("Prizes", 5, {}, env.Sources()));
    auto first = table.Items();

    // On a fresh table this copy would win, since the cache is asked before the built-in files.
    // The reward staying at 10 shows that the second load did not read again.
    env.PutCached("0_Prizes.json.gz", kNew);
    EXPECT_TRUE(table.LoadNow<PrizeWrapper>("Prizes", 0, {}, env.Sources()));
    // Compares the pointers, so it must be the very same map and not an equal one built anew;
    // holders of the first map are not left with stale rows.
    EXPECT_EQ(table.Items(), first);
    EXPECT_EQ(RewardOf(table, 1), 10);
    EXPECT_EQ(table.LoadedFrom(), Location::BuiltIn);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(env.log.Count("[BrivoTable] Prizes LoadingFinished event invokation error: handler broke"), 2u);
}

TEST(BrivoTableTest, TableUrlUsesTheBaseInUse) {
    TableTestEnvironment env({"a", "b"});
    // After these two calls the second base is the one in use, and the URL below has to follow it
    // without any table being loaded.
    TablesConfig::GetTablesPath(true);
    TablesConfig::GetTablesPath(true);
    EXPECT_EQ(BrivoTableBase::GetTableUrl("ChampTour", 5), env.host.Base("b") + "5_ChampTour.json.gz");
    // Only the built-in name is put in lower case and ends in .jsongz; the URL and the cache path
    // keep the case and share one file name. A file stored under the wrong form would not be
    // found.
    EXPECT_EQ(BrivoTableBase::GetBuiltInFilePath("ChampTour", 5, *env.builtin), "5_champtour.jsongz");
    EXPECT_EQ(BrivoTableBase::GetCacheFilePath("ChampTour", 5), env.CachePath("5_ChampTour.json.gz"));
}

}  // namespace
}  // namespace Corvel::Brivo
