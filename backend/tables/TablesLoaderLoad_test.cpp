/*
 * Runs whole passes of the loader against a local test host and checks what it requested, logged,
 * reported, cached and loaded. A test first sets the host's replies and the built-in and cached
 * files, then queues tables, calls Load and hands the future to Drive together with the waits that
 * may have to pass. The setup has to come before Load, because the pass starts reading on worker
 * threads from then on. Results are read only after Drive has succeeded, so a pass that hangs
 * fails its test instead of blocking in get(). Held replies keep a download open, which lets a
 * test observe parallel loads, deadlines and cancellation.
 */
#include "backend/tables/TablesLoader.h"

#include "backend/tables/testing/TableTestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;
using Testing::PrizeRow;
using Testing::PrizeTable;
using Testing::PrizeWrapper;
using Testing::RewardOf;
using Testing::Rows;
using Testing::TableTestEnvironment;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Host = Corvel::Test::HttpHost;
using Location = BrivoTableBase::LoadingLocation;

// The two waits a pass can make between attempts: one between tries of a table, one between tries
// of the index. Tests pass both even when no retry is expected, so an unwanted retry shows up in
// the request counts or log lines rather than as a hang.
const std::vector<Clock::Duration> kPauses = {BrivoTableBase::RETRY_PAUSE_MS, TablesLoader::VERSION_INDEX_RETRY_PAUSE_MS};

// With hold set, the host accepts the request but keeps the answer back, so the request counts as
// in flight until it is released, times out or is cancelled.
Host::Reply Reply(int status, std::string body = {}, bool hold = false) {
    Host::Reply r;
    r.status = status;
    r.body = std::move(body);
    r.hold = hold;
    return r;
}

// The loader's lines about the index, from "[TablesLoader]" on.
std::vector<std::string> IndexLines(const LogCapture& log) {
    // Keeps the order of the log and cuts off whatever precedes the tag, so expectations can start
    // at "[TablesLoader]". Other loader lines, such as those about deletions or a failed table,
    // are dropped because they contain neither search text.
    std::vector<std::string> lines;
    for (const auto& text : log.Texts()) {
        auto at = text.find("[TablesLoader] ");
        if (at == std::string::npos) continue;
        if (text.find("LoadVersion", at) != std::string::npos || text.find("versions json", at) != std::string::npos)
            lines.push_back(text.substr(at));
    }
    return lines;
}

// Keeps order and duplicates, so three failed attempts must show up as three equal entries.
std::vector<std::string> EventTypes(const Testing::RecordingTracker& tracker) {
    std::vector<std::string> types;
    for (const auto& e : tracker.Events()) types.push_back(e.EventType());
    return types;
}

// ---- the version index ----

struct IndexCase {
    const char* label;
    std::vector<std::string> bases;                       // base names on the host
    // Replies are used in order and the last one repeats: a single Reply(500) for base a answers
    // both attempt 0 and attempt 2.
    std::map<std::string, std::vector<Host::Reply>> index;  // base -> replies to its version.json
    bool slowIndex;                                       // index replies are held: pass their deadline
    bool builtIn;                                         // a built-in copy 3_prizes.jsongz exists
    // The list must be complete: an extra index line fails the case just as a missing one does.
    // Only the end of a line is left open, which suits exception texts that differ between
    // platforms.
    std::vector<std::string> lines;                       // prefixes, in order ("{a}" = base a)
    std::vector<std::string> events;
    std::string tableRequest;  // the table path requested at the host ("" for none)
    bool unrelatedCacheKept;   // cached 3_Unrelated.json.gz after the pass
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// IndexCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.label; }

// The fixture holds no state; each case builds its own environment in the test body, because the
// base addresses differ per case.
class VersionIndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(VersionIndexTest, AttemptsLinesEventsAndTheVersionLoaded) {
    const IndexCase& c = GetParam();
    TableTestEnvironment env(c.bases);
    for (auto& [base, replies] : c.index) env.host.SetReplies("/" + base + "/version.json", replies);
    // Both bases offer version 0 and version 7, so the path that gets requested reveals which
    // version and which base the pass chose. Version 0 stands for a pass without an index entry.
    for (const char* base : {"a", "b"}) {
        env.host.SetTable(base, "Prizes", 0, Rows({{1, 0}}));
        env.host.SetTable(base, "Prizes", 7, Rows({{1, 7}}));
    }
    if (c.builtIn) env.PutBuiltIn("3_prizes.jsongz", Rows({{1, 3}}));
    // No built-in table has this name, so the clean-up before the pass leaves the file alone. Only
    // the clean-up after a successful versioned pass can delete it, which makes it a marker for
    // that step.
    env.PutCached("3_Unrelated.json.gz", Rows({}));

    auto table = std::make_shared<PrizeTable>();
    TablesLoader loader(env.Sources());
    loader.Add<PrizeRow, PrizeWrapper>(table, "Prizes");
    auto result = loader.Load();
    auto pauses = kPauses;
    // A held index reply ends only when its deadline passes, so the clock must also be moved by
    // the 1 s timeout, on top of the pauses between attempts.
    if (c.slowIndex) pauses.push_back(TablesLoader::VERSION_INDEX_TIMEOUT_MS);
    ASSERT_TRUE(env.Drive(result, pauses));

    EXPECT_TRUE(result.get());
    EXPECT_TRUE(table->Loaded());
    std::vector<::testing::Matcher<std::string>> lines;
    // The case values are built before any host runs, so they carry marks instead of addresses.
    // For example "{a}version.json" becomes the address of base a followed by "version.json". The
    // line is taken by value because it is edited here.
    for (std::string line : c.lines) {
        for (const char* base : {"a", "b"}) {
            const std::string mark = std::string("{") + base + "}";
            if (auto at = line.find(mark); at != std::string::npos) line.replace(at, mark.size(), env.host.Base(base));
        }
        lines.push_back(::testing::StartsWith(line));
    }
    EXPECT_THAT(IndexLines(env.log), ElementsAreArray(lines));
    EXPECT_EQ(EventTypes(*env.tracker), c.events);

    // Index requests end in ".json" and are skipped by the suffix test, which leaves the table
    // downloads. ElementsAre then also proves that the table was requested exactly once.
    std::vector<std::string> tableRequests;
    for (const auto& r : env.host.Requests())
        if (r.path.ends_with(".json.gz")) tableRequests.push_back(r.path);
    if (c.tableRequest.empty()) {
        EXPECT_THAT(tableRequests, IsEmpty());
    } else {
        EXPECT_THAT(tableRequests, ElementsAre(c.tableRequest));
    }
    // Compares two booleans, so a case fails both when the file is wrongly deleted and when it is
    // wrongly kept.
    EXPECT_EQ(env.CachedFiles().count("3_Unrelated.json.gz") == 1, c.unrelatedCacheKept);
}

// Five entries of which two count. "Prizes" and "prizes" are separate keys because names are
// case-sensitive, while the number 5, the entry without a version and the entry without a name are
// skipped. That gives "done - 2 items", and the table "Prizes" loads version 7, not 9.
const std::string kGoodIndex =
    R"({"tables":[{"name":"Prizes","version":7},{"name":"prizes","version":9},5,{"name":"x"},{"version":2}]})";

// Every case ends with a loaded table, whatever happens to the index. Server errors, timeouts,
// unreadable text and an invalid address use up all three attempts; a 404 or a "tables" that is
// not a list ends them at once. With bases a and b the attempts go to a, b, a, and the table is
// then requested from a, the last base tried, so the table load does not rotate further. An empty
// index counts as read, yet it must not be taken as a reason to delete every cached file. With no
// base at all, the built-in copy is used.
INSTANTIATE_TEST_SUITE_P(
    Index, VersionIndexTest,
    ::testing::Values(
        IndexCase{"ServerErrorsRotateOverTheBases", {"a", "b"}, {{"a", {Reply(500)}}, {"b", {Reply(500)}}}, false,
                  false,
                  {"[TablesLoader] LoadVersion (0) {a}version.json", "[TablesLoader] LoadVersion (1) {b}version.json",
                   "[TablesLoader] LoadVersion (2) {a}version.json", "[TablesLoader] LoadVersion Failed"},
                  {"Tables - LoadVersion Failed to load url", "Tables - LoadVersion Failed to load url",
                   "Tables - LoadVersion Failed to load url", "Tables - LoadVersion Failed"},
                  "/a/0_Prizes.json.gz", true},
        IndexCase{"NotFoundIsNotRetried", {"a", "b"}, {{"a", {Reply(404)}}}, false, false,
                  {"[TablesLoader] LoadVersion (0) {a}version.json",
                   "[TablesLoader] LoadVersion StatusCode = NotFound - will not rety"},
                  {"Tables - LoadVersion Failed to load url"}, "/a/0_Prizes.json.gz", true},
        IndexCase{"SlowIndexIsTriedThreeTimes", {"a"}, {{"a", {Reply(200, kGoodIndex, true)}}}, true, false,
                  {"[TablesLoader] LoadVersion (0) {a}version.json", "[TablesLoader] LoadVersion (1) {a}version.json",
                   "[TablesLoader] LoadVersion (2) {a}version.json", "[TablesLoader] LoadVersion Failed"},
                  {"Tables - LoadVersion Failed"}, "/a/0_Prizes.json.gz", true},
        IndexCase{"TablesThatIsNotAListStopsTrying", {"a"}, {{"a", {Reply(200, R"({"tables":5})")}}}, false, false,
                  {"[TablesLoader] LoadVersion (0) {a}version.json", "[TablesLoader] Faield to prase versions json",
                   "[TablesLoader] LoadVersion Failed"},
                  {"Tables - LoadVersion Failed to prase versions json", "Tables - LoadVersion Failed"},
                  "/a/0_Prizes.json.gz", true},
        IndexCase{"EmptyIndexLoadsVersionZeroAndDeletesNothing", {"a"}, {{"a", {Reply(200, R"({"tables":[]})")}}},
                  false, false,
                  {"[TablesLoader] LoadVersion (0) {a}version.json", "[TablesLoader] LoadVersion done - 0 items"}, {},
                  "/a/0_Prizes.json.gz", true},
        IndexCase{"IndexNamesTheVersionAndTheCacheIsTidied", {"a"}, {{"a", {Reply(200, kGoodIndex)}}}, false, false,
                  {"[TablesLoader] LoadVersion (0) {a}version.json", "[TablesLoader] LoadVersion done - 2 items"}, {},
                  "/a/7_Prizes.json.gz", false},
        IndexCase{"UnreadableIndexIsRetriedAndTablesComeFromTheLastBase",
                  {"a", "b"},
                  {{"a", {Reply(200, "{\"tables\":")}}, {"b", {Reply(200, R"({"tables":[{"name":"Prizes","version":"7"}]})")}}},
                  false, false,
                  {"[TablesLoader] LoadVersion (0) {a}version.json", "[TablesLoader] LoadVersion - Exception: ",
                   "[TablesLoader] LoadVersion (1) {b}version.json", "[TablesLoader] LoadVersion - Exception: ",
                   "[TablesLoader] LoadVersion (2) {a}version.json", "[TablesLoader] LoadVersion - Exception: ",
                   "[TablesLoader] LoadVersion Failed"},
                  {"Tables - LoadVersion Failed"}, "/a/0_Prizes.json.gz", true},
        IndexCase{"NoBaseAddressMeansNoHostAtAll", {}, {}, false, true,
                  {"[TablesLoader] LoadVersion (0) version.json", "[TablesLoader] LoadVersion - Exception: InvalidUrl",
                   "[TablesLoader] LoadVersion (1) version.json", "[TablesLoader] LoadVersion - Exception: InvalidUrl",
                   "[TablesLoader] LoadVersion (2) version.json", "[TablesLoader] LoadVersion - Exception: InvalidUrl",
                   "[TablesLoader] LoadVersion Failed"},
                  {"Tables - LoadVersion Failed"}, "", true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TablesLoaderTest, UnreachableIndexHostIsNotRetried) {
    TableTestEnvironment env;
    // The address is taken while the host runs and the host is then stopped, so connecting to it
    // fails outright instead of returning a status or timing out.
    Host closed;
    const std::string base = closed.Base("a");
    closed.Stop();
    // Replaces the base addresses set by the environment with the closed one. It must run before
    // Load, which reads the index address.
    TablesConfig::Init(*BrivoObject::Create({{"tables_path", std::make_shared<BrivoList>(BrivoList{base})}}));
    env.PutBuiltIn("3_prizes.jsongz", Rows({{1, 3}}));

    auto table = std::make_shared<PrizeTable>();
    TablesLoader loader(env.Sources());
    loader.Add<PrizeRow, PrizeWrapper>(table, "Prizes");
    auto result = loader.Load();
    ASSERT_TRUE(env.Drive(result, kPauses));

    EXPECT_TRUE(result.get());
    EXPECT_EQ(table->LoadedFrom(), Location::BuiltIn);
    // Exactly two lines: one attempt and the reason it was the last. The second is matched by
    // prefix because the rest is the system's own error text.
    EXPECT_THAT(IndexLines(env.log),
                ElementsAre("[TablesLoader] LoadVersion (0) " + base + "version.json",
                            ::testing::StartsWith("[TablesLoader] LoadVersion HttpRequestException - network is "
                                                  "unreachable - will not rety. ")));
    // Being offline is logged but not reported, unlike an error status from a host that did
    // answer.
    EXPECT_THAT(EventTypes(*env.tracker), IsEmpty());
}

TEST(TablesLoaderTest, IndexEventsCarryTheirProperties) {
    TableTestEnvironment env;
    // The first attempt fails with a status and is retried; the second returns valid JSON that
    // holds no index, which ends the attempts. One pass therefore produces both kinds of event,
    // followed by a single final "LoadVersion Failed".
    env.host.SetReplies("/a/version.json", {Reply(503), Reply(200, "null")});
    env.host.SetTable("a", "Prizes", 0, Rows({{1, 0}}));
    auto table = std::make_shared<PrizeTable>();
    TablesLoader loader(env.Sources());
    loader.Add<PrizeRow, PrizeWrapper>(table, "Prizes");
    auto result = loader.Load();
    ASSERT_TRUE(env.Drive(result, kPauses));

    auto failed = env.tracker->EventsOfType("Tables - LoadVersion Failed to load url");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].snapshot->SafeGetString("HttpStatus"), "ServiceUnavailable");
    // The default of 0 would show up here if the property were absent or had another type.
    EXPECT_EQ(failed[0].snapshot->SafeGetValue<int>("HttpStatusCode", 0), 503);
    EXPECT_EQ(failed[0].snapshot->SafeGetString("url"), env.host.Base("a") + "version.json");
    auto unparsed = env.tracker->EventsOfType("Tables - LoadVersion Failed to prase versions json");
    ASSERT_EQ(unparsed.size(), 1u);
    EXPECT_EQ(unparsed[0].snapshot->SafeGetString("json"), "null");
    EXPECT_EQ(unparsed[0].snapshot->SafeGetString("url"), env.host.Base("a") + "version.json");
    EXPECT_EQ(env.tracker->EventsOfType("Tables - LoadVersion Failed").size(), 1u);
}

TEST(TablesLoaderTest, ParseVersionsJsonErrors) {
    // In order: a top level that is not an object, an object without "tables", a name that is a
    // number, a fractional version, a version one above the largest 64-bit signed integer, and
    // text that is not JSON.
    for (const char* text : {"[]", "{}", "{\"tables\":[{\"name\":1,\"version\":2}]}",
                             "{\"tables\":[{\"name\":\"a\",\"version\":2.5}]}",
                             "{\"tables\":[{\"name\":\"a\",\"version\":9223372036854775808}]}", "nope"}) {
        SCOPED_TRACE(text);
        EXPECT_ANY_THROW(TablesLoader::ParseVersionsJson(text));
    }
    // For a repeated name the later entry wins, so A ends at -4, which also shows that negative
    // versions are accepted. The version of B is the largest 64-bit value and must survive
    // exactly; a detour through double would round it.
    auto later = TablesLoader::ParseVersionsJson(
        R"({"tables":[{"name":"A","version":1},{"name":"A","version":-4},{"name":"B","version":9223372036854775807}]})");
    ASSERT_TRUE(later);
    EXPECT_EQ(*later, (TablesLoader::VersionMap{{"A", -4}, {"B", 9223372036854775807}}));
}

// ---- the table loads of a pass ----

TEST(TablesLoaderTest, AtMostFourTablesLoadAtOnce) {
    TableTestEnvironment env;
    std::string index = R"({"tables":[)";
    std::vector<std::shared_ptr<PrizeTable>> tables;
    TablesLoader loader(env.Sources());
    // Seven tables are more than one full round of four, so a limit that is not enforced would be
    // visible. Each file holds its own index as the reward, which later shows that no table
    // received another's data.
    for (int i = 0; i < 7; ++i) {
        const std::string name = "T" + std::to_string(i);
        index += std::string(i ? "," : "") + R"({"name":")" + name + R"(","version":1})";
        env.host.SetReply(Host::TablePath("a", name, 1), Reply(200, Host::GzipBytes(Rows({{1, i}})), true));
        tables.push_back(std::make_shared<PrizeTable>());
        loader.Add<PrizeRow, PrizeWrapper>(tables.back(), name);
    }
    // The index text is complete only after the loop, and it must be on the host before Load
    // starts.
    env.host.SetVersionJson("a", index + "]}");

    auto result = loader.Load();
    // Four held downloads prove that loads do run in parallel; the wait for a fifth must run into
    // its 300 ms limit. Since nothing is released in between, a fifth request could only come from
    // a broken limit.
    ASSERT_TRUE(env.host.WaitForInFlight(4));
    EXPECT_FALSE(env.host.WaitForInFlight(5, 300ms));  // the other three wait for a turn
    env.host.ReleaseHeld();
    ASSERT_TRUE(env.Drive(result, kPauses));

    EXPECT_TRUE(result.get());
    // Also covers the time after the release, when the remaining three tables take over free
    // places.
    EXPECT_EQ(env.host.PeakInFlight(), 4);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(RewardOf(*tables[i], 1), i);
        EXPECT_EQ(env.host.RequestCount(Host::TablePath("a", "T" + std::to_string(i), 1)), 1u);
    }
}

TEST(TablesLoaderTest, FirstFailingTableStopsThePassAndOneFallbackPassRuns) {
    TableTestEnvironment env;
    env.host.SetVersionJson("a", R"({"tables":[{"name":"A","version":2},{"name":"B","version":2},{"name":"C","version":2}]})");
    // A fails on its own while B and C are held, so B and C can end only by being cancelled.
    env.host.SetReply(Host::TablePath("a", "A", 2), Reply(404));
    for (const char* name : {"B", "C"}) env.host.SetReply(Host::TablePath("a", name, 2), Reply(200, "", true));
    for (const char* name : {"A", "B", "C"}) env.host.SetTable("a", name, 0, Rows({{1, 5}}));

    TablesLoader loader(env.Sources());
    std::map<std::string, std::shared_ptr<PrizeTable>> tables;
    for (const char* name : {"A", "B", "C"}) {
        tables[name] = std::make_shared<PrizeTable>();
        loader.Add<PrizeRow, PrizeWrapper>(tables[name], name);
    }
    auto result = loader.Load();
    // Making sure both downloads are open before time moves on guarantees that the failure of A
    // meets running loads, not loads that have yet to start.
    ASSERT_TRUE(env.host.WaitForInFlight(2));  // B and C wait for the host
    ASSERT_TRUE(env.Drive(result, kPauses));

    EXPECT_TRUE(result.get());
    for (auto& [name, table] : tables) {
        EXPECT_EQ(RewardOf(*table, 1), 5) << name;
        EXPECT_EQ(env.host.RequestCount(Host::TablePath("a", name, 0)), 1u) << name;
        // A is requested three times because a table's 404 is retried, unlike a 404 for the index.
        // B and C stay at one request, since a cancelled load must not try again.
        EXPECT_EQ(env.host.RequestCount(Host::TablePath("a", name, 2)), name == "A" ? 3u : 1u) << name;
    }
    // Only the table that caused the stop is logged and reported as a failure. The two cancelled
    // loads each leave a "(task canceled)" line and no error event.
    EXPECT_EQ(env.log.Count("[TablesLoader] Loading failed:"), 1u);
    EXPECT_TRUE(env.log.Contains("[TablesLoader] Loading failed: A. StopLoading."));
    auto errors = env.tracker->Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].name, "Tables - Failed to load table 'A'");
    EXPECT_EQ(errors[0].error, nullptr);
    EXPECT_EQ(env.log.Count("   (task canceled)"), 2u);
    EXPECT_EQ(env.host.RequestCount("/a/version.json"), 1u);  // the fallback pass reads no index
    EXPECT_EQ(loader.Versions(), nullptr);
}

TEST(TablesLoaderTest, VersioningModes) {
    // What each mode should do. ForceBuiltIn skips the index, tidies outdated copies and loads
    // version 0. ForceExternal reads the index, leaves outdated copies alone and has no fallback
    // pass, so the failing version 4 makes the whole load fail.
    struct Mode {
        TablesConfig::VersionsResolution versioning;
        bool indexRead;
        bool outdatedDeleted;
        bool result;
        std::size_t versionZeroRequests;
    };
    for (const Mode& m : {Mode{TablesConfig::VersionsResolution::ForceBuiltIn, false, true, true, 1},
                          Mode{TablesConfig::VersionsResolution::ForceExternal, true, false, false, 0}}) {
        SCOPED_TRACE(static_cast<int>(m.versioning));
        TableTestEnvironment env;
        TablesConfig::SetVersioning(m.versioning);
        env.host.SetVersionJson("a", R"({"tables":[{"name":"Prizes","version":4}]})");
        env.host.SetReply(Host::TablePath("a", "Prizes", 4), Reply(500));
        env.host.SetTable("a", "Prizes", 0, Rows({{1, 0}}));
        // Cached version 1 is older than built-in version 2, and the names match despite their
        // case, so the file is outdated wherever that clean-up runs.
        env.PutBuiltIn("2_other.jsongz", Rows({}));
        env.PutCached("1_Other.json.gz", Rows({}));

        auto table = std::make_shared<PrizeTable>();
        TablesLoader loader(env.Sources());
        loader.Add<PrizeRow, PrizeWrapper>(table, "Prizes");
        auto result = loader.Load();
        ASSERT_TRUE(env.Drive(result, kPauses));

        EXPECT_EQ(result.get(), m.result);
        EXPECT_EQ(env.host.RequestCount("/a/version.json"), m.indexRead ? 1u : 0u);
        EXPECT_EQ(env.CachedFiles().count("1_Other.json.gz") == 0, m.outdatedDeleted);
        EXPECT_EQ(env.host.RequestCount(Host::TablePath("a", "Prizes", 0)), m.versionZeroRequests);
        // The setting is static and outlives the environment, so it is put back for the tests that
        // follow.
        TablesConfig::SetVersioning(TablesConfig::VersionsResolution::Default);
    }
}

TEST(TablesLoaderTest, EmptyQueueLoadsNothingAndOnlyTidiesOutdatedCopies) {
    TableTestEnvironment env;
    // Cached 5 is below built-in 9, so the copy goes even though no table is queued. The index is
    // not requested either, as there is nothing to look up.
    env.PutBuiltIn("9_prizes.jsongz", Rows({}));
    env.PutCached("5_Prizes.json.gz", Rows({}));
    TablesLoader loader(env.Sources());
    auto result = loader.Load();
    ASSERT_TRUE(env.Drive(result, kPauses));
    EXPECT_TRUE(result.get());
    EXPECT_THAT(env.host.Requests(), IsEmpty());
    EXPECT_THAT(env.CachedFiles(), IsEmpty());
}

TEST(TablesLoaderTest, ResetEndsARunningPassAtOnce) {
    TableTestEnvironment env;
    env.host.SetVersionJson("a", R"({"tables":[{"name":"Prizes","version":3}]})");
    env.host.SetReply(Host::TablePath("a", "Prizes", 3), Reply(200, "", true));
    auto table = std::make_shared<PrizeTable>();
    TablesLoader loader(env.Sources());
    loader.Add<PrizeRow, PrizeWrapper>(table, "Prizes");
    auto result = loader.Load();
    // Reset must meet an open download; called earlier, it could empty the queue before the pass
    // had begun to load.
    ASSERT_TRUE(env.host.WaitForInFlight(1));

    loader.Reset();
    ASSERT_TRUE(env.Drive(result, {}));  // no time passes: the held download ends by cancellation
    EXPECT_TRUE(result.get());           // the fallback pass found the queue empty
    // Success of the future does not mean the table has data: a pass over an empty queue counts as
    // successful.
    EXPECT_FALSE(table->Loaded());
    EXPECT_TRUE(env.log.Contains("[TablesLoader] Reset"));
    EXPECT_TRUE(env.log.Contains("[BrivoTable] Failed to load table - Prizes   (task canceled)"));
    EXPECT_EQ(loader.Versions(), nullptr);
    EXPECT_EQ(env.host.RequestCount(Host::TablePath("a", "Prizes", 0)), 0u);
}

// ---- cache clean-ups ----

TEST(TablesLoaderTest, OutdatedCachedCopiesAreDeletedBeforeThePass) {
    TableTestEnvironment env;
    // Without an index the pass is not a versioned one, so every deletion seen here comes from the
    // clean-up before it.
    env.host.SetReply("/a/version.json", Reply(404));
    env.PutBuiltIn("9_prizes.jsongz", Rows({{1, 9}}));
    // A built-in file whose version is not a number sets no limit, which is why the cached 3_Other
    // stays.
    env.PutBuiltIn("x_other.jsongz", Rows({}));
    // Against built-in version 9, the copies 5, 7 and the upper-case 5_PRIZES are outdated, as
    // names are compared without case. 12 is newer, x is not a number, and the last two files lack
    // the table extension, so all of those stay.
    for (const char* file : {"5_Prizes.json.gz", "7_Prizes.json.gz", "5_PRIZES.json.gz", "12_Prizes.json.gz",
                             "3_Other.json.gz", "x_Prizes.json.gz", "notes.txt", "1_Prizes.json"})
        env.PutCached(file, Rows({{1, 12}}));

    auto table = std::make_shared<PrizeTable>();
    TablesLoader loader(env.Sources());
    loader.Add<PrizeRow, PrizeWrapper>(table, "Prizes");
    auto result = loader.Load();
    ASSERT_TRUE(env.Drive(result, kPauses));

    EXPECT_TRUE(result.get());
    EXPECT_EQ(env.CachedFiles(), (std::set<std::string>{"12_Prizes.json.gz", "3_Other.json.gz", "x_Prizes.json.gz",
                                                        "notes.txt", "1_Prizes.json"}));
    std::vector<std::string> deletes;
    for (const auto& text : env.log.Texts())
        if (auto at = text.find("[TablesLoader] Remove"); at != std::string::npos) deletes.push_back(text.substr(at));
    // Deletions follow the sorted file names; "PRIZES" comes before "Prizes" because upper-case
    // letters sort first.
    EXPECT_THAT(deletes, ElementsAre("[TablesLoader] RemoveOutdatedCache - Delete " + env.CachePath("5_PRIZES.json.gz"),
                                     "[TablesLoader] RemoveOutdatedCache - Delete " + env.CachePath("5_Prizes.json.gz"),
                                     "[TablesLoader] RemoveOutdatedCache - Delete " + env.CachePath("7_Prizes.json.gz")));
    EXPECT_EQ(table->LoadedFrom(), Location::Cache);
    // The cached files hold reward 12 and the built-in copy 9, so this value confirms that the
    // newer cached copy was used.
    EXPECT_EQ(RewardOf(*table, 1), 12);
}

TEST(TablesLoaderTest, AfterAVersionedPassOnlyIndexedVersionsStayCached) {
    TableTestEnvironment env;
    env.host.SetVersionJson("a", R"({"tables":[{"name":"Prizes","version":7},{"name":"Other","version":3}]})");
    // Only 7_Prizes and 3_Other match the index. This clean-up compares names with their case, so
    // 7_prizes is deleted, and unlike the earlier one it also removes x_Prizes, whose version is
    // no number. readme.txt is not a table file and stays.
    for (const char* file : {"5_Prizes.json.gz", "7_Prizes.json.gz", "3_Other.json.gz", "4_Other.json.gz",
                             "1_Gone.json.gz", "x_Prizes.json.gz", "7_prizes.json.gz", "readme.txt"})
        env.PutCached(file, Rows({{1, 7}}));

    TablesLoader loader(env.Sources());
    auto prizes = std::make_shared<PrizeTable>();
    auto other = std::make_shared<PrizeTable>();
    loader.Add<PrizeRow, PrizeWrapper>(prizes, "Prizes");
    loader.Add<PrizeRow, PrizeWrapper>(other, "Other");
    auto result = loader.Load();
    ASSERT_TRUE(env.Drive(result, kPauses));

    EXPECT_TRUE(result.get());
    EXPECT_EQ(prizes->LoadedFrom(), Location::Cache);
    EXPECT_EQ(other->LoadedFrom(), Location::Cache);
    EXPECT_EQ(env.CachedFiles(), (std::set<std::string>{"7_Prizes.json.gz", "3_Other.json.gz", "readme.txt"}));
    std::vector<std::string> deletes;
    for (const auto& text : env.log.Texts())
        if (auto at = text.find("[TablesLoader] Remove"); at != std::string::npos) deletes.push_back(text.substr(at));
    // No built-in files exist in this test, so every deletion must carry the
    // RemoveMisversionedCache tag, again in sorted order.
    std::vector<std::string> expected;
    for (const char* file : {"1_Gone.json.gz", "4_Other.json.gz", "5_Prizes.json.gz", "7_prizes.json.gz",
                             "x_Prizes.json.gz"})
        expected.push_back("[TablesLoader] RemoveMisversionedCache - Delete " + env.CachePath(file));
    EXPECT_EQ(deletes, expected);
    // The indexed version was already cached, so it must be used without a download.
    EXPECT_THAT(env.host.RequestsTo("/a/7_Prizes.json.gz"), IsEmpty());
}

}  // namespace
}  // namespace Corvel::Brivo
