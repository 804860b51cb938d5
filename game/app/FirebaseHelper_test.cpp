/*
 * Drives FirebaseHelper against a scripted remote config service on a manually advanced clock, and
 * checks how initialisation ends, which values apply and what reaches the service and the cache
 * file. Scripted answers are set before Init, because Init starts the dependency check; the tests
 * then move time and read the status, the log and the recorded calls. The sequence under test is
 * check, defaults, fetch, with a limit 2 s after Init that ends an unanswered check, or a running
 * fetch once StopFetching was called. FirebaseHelper is reached through static calls, so each test
 * relies on starting uninitialised.
 */
#include "game/app/FirebaseHelper.h"

#include "game/app/testing/RemoteConfigTestSupport.h"
#include "platform/engine/Component.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace Corvel::Testing {
namespace {

using namespace std::chrono_literals;
using Sdk::DependencyStatus;

// Returns the whole file as it stands, whitespace included, since the stream buffer iterators skip
// nothing. A file that cannot be opened gives an empty string rather than an error.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Adds access to the cache file and to text values on top of the base fixture, which supplies the
// world, the scripted service and the call recorder.
class FirebaseHelperTest : public RemoteConfigTest {
protected:
    std::filesystem::path CachePath() const { return world_.dataRoot().Path() / FirebaseHelper::CONFIG_FILE_NAME; }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // following Init reads it. Existing content is replaced.
    void WriteCache(const std::string& text) { std::ofstream(CachePath()) << text; }
    std::string Value(const char* key) { return FirebaseHelper::GetConfigValue<std::string>(key, "<none>"); }
};

// ---- how initialisation ends

struct StatusCase {
    // Also becomes the suffix of the generated test name, so it must be unique in the table and
    // hold only characters valid in an identifier.
    const char* name;
    DependencyStatus check;
    // The three delays run one after another: the defaults start after the check, and the fetch
    // after the defaults.
    int checkMs;
    int defaultsMs;
    RemoteConfigTest::Fetch fetch;
    int fetchMs;
    // Counted on the world's clock, like endsAt, and not from the end of a step.
    double stopAt;  // seconds; below 0: no stop request
    // The test allows 0.05 s on either side of this moment.
    double endsAt;  // seconds
    // Compared exactly, and also expected as the tail of the FinishInitialization log line.
    const char* status;
    // Decides the flag passed to the callbacks and whether "k" reads "fetched" or "default".
    bool fetched;
};

using Fetch = RemoteConfigTest::Fetch;

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

// In StopAfterSlowPreparation the check answers at 1.5 s, within the 2 s limit, and the defaults
// end at 1.5 + 0.6 = 2.1 s; with a stop already asked for, no fetch starts. A stop at 0.3 s does
// not cut a running fetch at once: it goes on until 2.0 s, so an answer at 1.5 s still counts and
// one at 5 s does not. With no stop request the limit leaves a running fetch alone, hence the end
// at 10.0 s.
const StatusCase kStatusCases[] = {
    {"FetchInTime", DependencyStatus::Available, 0, 0, Fetch::Success, 500, -1, 0.5, "FETCHED - IN TIME", true},
    {"FetchFails", DependencyStatus::Available, 0, 0, Fetch::Failure, 500, -1, 0.5, "FAILED", false},
    {"FetchTaskFaults", DependencyStatus::Available, 0, 0, Fetch::Faulted, 500, -1, 0.5, "FAILED", false},
    {"CheckFails", DependencyStatus::UnavailableOther, 100, 0, Fetch::Success, 300, -1, 0.1,
     "CheckAndFixDependencies Failed", false},
    {"CheckTooSlow", DependencyStatus::Available, 3000, 0, Fetch::Success, 0, -1, 2.0,
     "CANCELLED - Fetching not started", false},
    {"StopAfterSlowPreparation", DependencyStatus::Available, 1500, 600, Fetch::Success, 100, 1.0, 2.1,
     "CANCELLED - Fetching not started", false},
    {"StopDuringLongFetch", DependencyStatus::Available, 0, 0, Fetch::Success, 5000, 0.3, 2.0,
     "CANCELLED - Fetching not finished", false},
    {"StopButFetchDoneBeforeTheCut", DependencyStatus::Available, 0, 0, Fetch::Success, 1500, 0.3, 1.5,
     "FETCHED - IN TIME", true},
    {"NoStopWaitsForALongFetch", DependencyStatus::Available, 0, 0, Fetch::Success, 10000, -1, 10.0,
     "FETCHED - IN TIME", true},
};

// The fixture already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class InitialisationStatus : public FirebaseHelperTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(InitialisationStatus, EndsOnceWithItsStatusAndRunsEachCallbackOnceOnTheMainThread) {
    const StatusCase& c = GetParam();
    remote_->ScriptCheck(c.check, std::chrono::milliseconds(c.checkMs));
    remote_->ScriptSetDefaults(std::chrono::milliseconds(c.defaultsMs));
    remote_->ScriptFetch(c.fetch, {{"k", "fetched"}}, std::chrono::milliseconds(c.fetchMs));

    // Filled by the callbacks during later frames, so both vectors must outlive the last
    // AdvanceTo.
    std::vector<CallbackRun> initRuns, stopRuns;
    FirebaseHelper::Init(*BrivoObject::Create({{"k", "default"}}), Recording(initRuns));
    if (c.stopAt >= 0) {
        AdvanceTo(c.stopAt);
        FirebaseHelper::StopFetching(Recording(stopRuns));
    }
    // Together with the check after the next step this brackets the end: for endsAt 2.1 nothing
    // may have ended at 2.05 s, and everything must have ended by 2.15 s.
    AdvanceTo(c.endsAt - 0.05);
    EXPECT_FALSE(FirebaseHelper::Initialized()) << "ended before " << c.endsAt << " s";
    EXPECT_TRUE(initRuns.empty());

    AdvanceTo(c.endsAt + 0.05);
    ASSERT_TRUE(FirebaseHelper::Initialized());
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(FirebaseHelper::Fetched(), c.fetched);
    EXPECT_EQ(Value("k"), c.fetched ? "fetched" : "default");

    // Whatever still comes in later (a late fetch, a late check) changes nothing.
    AdvanceTo(12.0);
    // 12 s lies beyond the slowest answer in the table, the 10 s fetch. In CheckFails the fetch
    // answers at about 0.1 + 0.3 = 0.4 s, after the end at 0.1 s, and must leave "k" at its
    // default.
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(FirebaseHelper::Fetched(), c.fetched);
    EXPECT_EQ(Value("k"), c.fetched ? "fetched" : "default");
    ASSERT_EQ(initRuns.size(), 1u);
    EXPECT_EQ(initRuns[0].fetched, c.fetched);
    EXPECT_EQ(initRuns[0].thread, mainThread_);
    if (c.stopAt >= 0) {
        ASSERT_EQ(stopRuns.size(), 1u);
        // The stop callback gets the final outcome, not the state at the time of the request: a
        // stop at 0.3 s reports true when the fetch succeeds at 1.5 s.
        EXPECT_EQ(stopRuns[0].fetched, c.fetched);
        EXPECT_EQ(stopRuns[0].thread, mainThread_);
    }
    // The status alone could not show a second ending with the same result; the number of log
    // lines can.
    EXPECT_EQ(world_.log().Count("[FirebaseHelper] FinishInitialization - " + std::string(c.status)), 1u);
}

INSTANTIATE_TEST_SUITE_P(FirebaseHelper, InitialisationStatus, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The check answers at 3 s and the limit falls at 2 s. At 5 s the answer has made the service
// available, yet the recorded calls still hold the check alone: no setDefaults and no fetch
// follow.
TEST_F(FirebaseHelperTest, ACheckThatLosesTheRaceStartsNoFetchAndHandsOverNoDefaults) {
    remote_->ScriptCheck(DependencyStatus::Available, 3000ms);
    FirebaseHelper::Init(*BrivoObject::Create({{"k", "default"}}), nullptr);
    AdvanceTo(5.0);
    EXPECT_TRUE(world_.log().Contains("[FirebaseHelper] Initialization timeout - cancelling"));
    EXPECT_TRUE(FirebaseHelper::Available()) << "the late check still counts";
    EXPECT_EQ(remote_->CallTexts(), std::vector<std::string>{"remoteConfig.checkAndFixDependencies()"});
}

// A failed check ends initialisation but not the sequence: setDefaults is skipped and the fetch is
// still sent. The event logged afterwards must leave no trace in the recorded calls, because the
// service is not available.
TEST_F(FirebaseHelperTest, AFailedCheckHandsOverNoDefaultsButStillFetchesAndDropsServiceEvents) {
    remote_->ScriptCheck(DependencyStatus::UnavailableMissing, 100ms);
    FirebaseHelper::Init(*BrivoObject::Create({{"k", "default"}}), nullptr);
    AdvanceTo(1.0);
    EXPECT_TRUE(world_.log().Contains("UnavailableMissing"));
    FirebaseHelper::LogEvent("LVL2");
    EXPECT_EQ(remote_->CallTexts(),
              (std::vector<std::string>{"remoteConfig.checkAndFixDependencies()", "remoteConfig.fetch(0)"}));
}

// The stop at 0.3 s makes the limit cut the fetch at 2 s, and its successful answer arrives at 5
// s. Running to 6 s proves that this answer is only logged: activating it would change values
// after the callbacks had reported them as not fetched.
TEST_F(FirebaseHelperTest, ALateFetchIsLoggedAndNeitherActivatedNorAppliedNorSaved) {
    remote_->ScriptFetch(Fetch::Success, {{"k", "fetched"}}, 5000ms);
    FirebaseHelper::Init(*BrivoObject::Create({{"k", "default"}}), nullptr);
    AdvanceTo(0.3);
    FirebaseHelper::StopFetching(nullptr);
    AdvanceTo(6.0);
    EXPECT_EQ(Status(), "CANCELLED - Fetching not finished");
    EXPECT_TRUE(world_.log().Contains("[FirebaseHelper] Fetching task completed - status: FETCHED - LATE"));
    EXPECT_EQ(recorder_->Calls("remoteConfig", "activate").size(), 0u);
    EXPECT_EQ(Value("k"), "default");
    EXPECT_FALSE(std::filesystem::exists(CachePath()));
}

// With nothing scripted, initialisation has ended by 0.1 s. Requests made after that are still
// answered through the frame loop, so a caller can rely on its callback never running before the
// call returns.
TEST_F(FirebaseHelperTest, AStopOrAnInitAfterTheEndCallsBackAtTheNextTurnNotInsideTheCall) {
    FirebaseHelper::Init(*BrivoObject::Create(), nullptr);
    AdvanceTo(0.1);
    ASSERT_EQ(Status(), "FETCHED - IN TIME");

    std::vector<CallbackRun> stopRuns, initRuns;
    FirebaseHelper::StopFetching(Recording(stopRuns));
    FirebaseHelper::Init(*BrivoObject::Create(), Recording(initRuns));
    // Both lists must be empty here, before the frame, and hold one run each after it.
    EXPECT_TRUE(stopRuns.empty());
    EXPECT_TRUE(initRuns.empty());
    world_.RunFrame();
    ASSERT_EQ(stopRuns.size(), 1u);
    ASSERT_EQ(initRuns.size(), 1u);
    EXPECT_TRUE(stopRuns[0].fetched);
    EXPECT_TRUE(world_.log().Contains("[FirebaseHelper] StopFetching - Already initialized. Invoke callback"));
    EXPECT_TRUE(world_.log().Contains("[FirebaseHelper] Init - Already initialized. Invoke callback"));
    EXPECT_EQ(recorder_->Calls("remoteConfig", "fetch").size(), 1u) << "initialisation happens once";
}

// Both callbacks are queued before initialisation ends, the throwing one first. The exception must
// be caught for each callback separately, or the second would be lost.
TEST_F(FirebaseHelperTest, AFailingCallbackIsLoggedAndTheNextStillRunsOnce) {
    std::vector<CallbackRun> runs;
    FirebaseHelper::Init(*BrivoObject::Create(), [](bool) { throw std::runtime_error("boom"); });
    FirebaseHelper::StopFetching(Recording(runs));
    AdvanceTo(2.5);
    EXPECT_TRUE(world_.log().Contains("[FirebaseHelper] Exception in callback: boom"));
    EXPECT_EQ(runs.size(), 1u);
}

// A scene component listening for the end of initialisation.
class Listener : public Component {
public:
    // Records every run, so a duplicate call shows up as a second element.
    void OnInitialized(bool fetched) { runs.push_back(fetched); }
    std::vector<bool> runs;
};

// Callbacks bound to a component are compared by object and method. Three registrations are made,
// the log counts 2, and the kept listener has a single run.
TEST_F(FirebaseHelperTest, TheSameMethodQueuedTwiceRunsOnceAndOneOfADestroyedObjectNotAtAll) {
    auto& kept = world_.engine().CreateObject("Kept").AddComponent<Listener>();
    auto& gone = world_.engine().CreateObject("Gone").AddComponent<Listener>();
    FirebaseHelper::Init(*BrivoObject::Create(), FirebaseHelper::Callback::Bind<&Listener::OnInitialized>(kept));
    FirebaseHelper::StopFetching(FirebaseHelper::Callback::Bind<&Listener::OnInitialized>(kept));
    FirebaseHelper::StopFetching(FirebaseHelper::Callback::Bind<&Listener::OnInitialized>(gone));
    // Once a frame has run, the reference gone no longer points to a live component, so the checks
    // below read only kept and the log.
    world_.engine().Destroy(gone.gameObject());  // freed at the end of the next frame: never called
    AdvanceTo(2.5);
    ASSERT_TRUE(FirebaseHelper::Initialized());
    EXPECT_EQ(kept.runs, std::vector<bool>{true});
    EXPECT_TRUE(world_.log().Contains("[FirebaseHelper] FinishInitialization - Invoke callbacks 2"));
}

// ---- the fetch's completion on a worker and the hand-over to the main thread

TEST_F(FirebaseHelperTest, TheWorkerEndingInitialisationWaitsUntilTheMainThreadHasRunTheCallbacks) {
    // The answer falls due at 0.5 s: the frames stop at 0.4 s and the clock alone then moves on to
    // 0.6 s.
    remote_->ScriptFetch(Fetch::Success, {{"k", "fetched"}}, 500ms);
    std::vector<CallbackRun> runs;
    FirebaseHelper::Init(*BrivoObject::Create({{"k", "default"}}), Recording(runs));
    AdvanceTo(0.4);
    ASSERT_FALSE(FirebaseHelper::Initialized());

    // The clock passes the fetch's answer with no frame: the worker applies the values and ends
    // initialisation, then waits for the main thread.
    world_.clock().Advance(std::chrono::milliseconds(200));
    // WaitUntil gives the worker time without running the callbacks; a frame here would let them
    // run and void the checks that follow.
    ASSERT_TRUE(WaitUntil([] { return FirebaseHelper::Initialized(); }));
    EXPECT_EQ(Value("k"), "fetched");
    EXPECT_TRUE(runs.empty());
    // The completion is still counted as due because the worker is blocked inside it. The values
    // are already applied, so a callback that reads the configuration sees the fetched ones.
    EXPECT_EQ(remote_->AnswersDue(), 1) << "the completion has not returned";

    // Settle lets the main thread take its turn, which runs the callbacks and then frees the
    // worker.
    ASSERT_TRUE(Settle([&] { return !runs.empty(); }));
    EXPECT_EQ(runs[0].thread, mainThread_);
    EXPECT_TRUE(runs[0].fetched);
    ASSERT_TRUE(Settle([this] { return remote_->AnswersDue() == 0; })) << "released once the callbacks ran";
}

// ---- the configuration map, the cache file and later fetches

TEST_F(FirebaseHelperTest, DefaultsAreOverlaidByTheCacheAndAppliedValuesAreSavedAsText) {
    WriteCache(R"({"a": "cached", "only_cached": "c"})");
    remote_->ScriptFetch(Fetch::Success, {{"a", "fetched"}, {"n", "14400"}}, 500ms);
    FirebaseHelper::Init(*BrivoObject::Create({{"a", "default"}, {"b", 7}, {"flag", true}}), nullptr);

    // Read before any time passes: Init itself loads the cache, so values are available before the
    // service answers.
    EXPECT_EQ(Value("a"), "cached");
    EXPECT_EQ(Value("only_cached"), "c");
    EXPECT_EQ(FirebaseHelper::GetConfigValue<int>("b", 0), 7) << "keys only in the defaults stay";

    AdvanceTo(1.0);
    ASSERT_EQ(Status(), "FETCHED - IN TIME");
    // The service got the map as text.
    EXPECT_EQ(remote_->Defaults(), (std::map<std::string, std::string>{
                                       {"a", "cached"}, {"b", "7"}, {"flag", "true"}, {"only_cached", "c"}}));
    EXPECT_EQ(Value("a"), "fetched");
    EXPECT_EQ(FirebaseHelper::GetConfigValue<int>("n", 0), 14400);
    auto saved = BrivoObject::FromStandardJSONString(FileText(CachePath()));
    EXPECT_EQ(saved->SafeGetString("a", ""), "fetched");
    // AsString is tested before it is dereferenced, so a value saved as a JSON number gives "<not
    // text>" and fails the comparison.
    EXPECT_EQ((*saved)["b"].AsString() ? *(*saved)["b"].AsString() : "<not text>", "7");
    EXPECT_EQ(saved->SafeGetString("flag", ""), "true");
    EXPECT_EQ(saved->SafeGetString("only_cached", ""), "c");
}

// The scripted fetches are used in order, the first for Init and the second for the message. The
// first applies every value; the second touches only the keys listed in updatable_values, where
// the space after the comma must not become part of the name "c".
TEST_F(FirebaseHelperTest, AStaleMessageFetchesAgainAndThenOnlyTheUpdatableValuesChange) {
    remote_->ScriptFetch(Fetch::Success, {{"a", "1"}, {"b", "1"}, {"c", "1"}, {"updatable_values", "b, c"}});
    remote_->ScriptFetch(Fetch::Success, {{"a", "2"}, {"b", "2"}, {"c", "2"}, {"updatable_values", "b, c"}});
    FirebaseHelper::SetUpdateByMessageEnabled(true);
    FirebaseHelper::Init(*BrivoObject::Create(), nullptr);
    AdvanceTo(0.5);
    ASSERT_EQ(Value("a"), "1");

    // The item "other" comes first to show that the state is found among unrelated data.
    remote_->SendMessage({"server", {{"other", "x"}, {"CONFIG_STATE", "STALE"}}});
    AdvanceTo(1.0);
    EXPECT_TRUE(world_.log().Contains("[FirebaseHelper] OnFirebaseMessageReceived - data item: CONFIG_STATE = STALE"));
    EXPECT_EQ(recorder_->Calls("remoteConfig", "fetch").size(), 2u);
    EXPECT_EQ(Value("a"), "1") << "not named in updatable_values";
    EXPECT_EQ(Value("b"), "2");
    EXPECT_EQ(Value("c"), "2");
    // The file follows the values in use, not the raw second answer: "a" stays "1" while "c" is
    // "2".
    auto saved = BrivoObject::FromStandardJSONString(FileText(CachePath()));
    EXPECT_EQ(saved->SafeGetString("a", ""), "1");
    EXPECT_EQ(saved->SafeGetString("c", ""), "2");
}

struct BadCache {
    const char* name;
    // Receives the cache path and puts something unusable there, which may be a directory instead
    // of a file.
    std::function<void(const std::filesystem::path&)> make;
    const char* logged;
};

void PrintTo(const BadCache& c, std::ostream* os) { *os << c.name; }

class UnusableCache : public FirebaseHelperTest, public ::testing::WithParamInterface<BadCache> {};

// The fetch never answers, so no later save can recreate the cache file and hide whether it was
// moved away.
TEST_P(UnusableCache, IsLoggedSetAsideAndTheDefaultsApply) {
    GetParam().make(CachePath());
    remote_->ScriptFetch(Fetch::Success, {{"a", "fetched"}}, Sdk::RecordingRemoteConfig::NEVER);
    FirebaseHelper::Init(*BrivoObject::Create({{"a", "default"}}), nullptr);

    EXPECT_EQ(Value("a"), "default");
    EXPECT_TRUE(world_.log().Contains(GetParam().logged)) << world_.log().All();
    auto aside = CachePath();
    // Appends to the file name itself; the / operator would name an entry below the cache path
    // instead.
    aside += FirebaseHelper::CONFIG_SET_ASIDE_SUFFIX;
    EXPECT_TRUE(std::filesystem::exists(aside));
    EXPECT_FALSE(std::filesystem::exists(CachePath()));
}

// The cases cover text cut off inside a string, valid JSON whose top level is an array, and a
// directory in the file's place, which exists but cannot be read as a file.
INSTANTIATE_TEST_SUITE_P(
    FirebaseHelper, UnusableCache,
    ::testing::Values(
        BadCache{"InvalidJson", [](const auto& p) { std::ofstream(p) << R"({"a": "cach)"; },
                 "[FirebaseHelper] LoadConfig - failed to parse: "},
        BadCache{"NotAnObject", [](const auto& p) { std::ofstream(p) << R"(["a", "b"])"; },
                 "[FirebaseHelper] LoadConfig - failed to parse: not a JSON object"},
        BadCache{"Unreadable", [](const auto& p) { std::filesystem::create_directory(p); },
                 "[FirebaseHelper] LoadConfig - failed to read: "}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty file has its own log line, apart from the parse failures, and the default applies
// straight after Init.
TEST_F(FirebaseHelperTest, AnEmptyCacheIsLoggedAndLeftAlone) {
    WriteCache("");
    FirebaseHelper::Init(*BrivoObject::Create({{"a", "default"}}), nullptr);
    EXPECT_EQ(Value("a"), "default");
    EXPECT_TRUE(world_.log().Contains("[FirebaseHelper] LoadConfig - failed to load or file is empty"));
}

// The hook refuses the write, standing for a full disk. The fetch still ends in time, and the file
// keeps its earlier text byte for byte, so a failed save must not truncate it first.
TEST_F(FirebaseHelperTest, ASaveThatFailsForLackOfSpaceKeepsThePreviousCacheWhole) {
    WriteCache(R"({"a": "previous"})");
    world_.data().SetWriteHook([](const auto&) { return false; });
    FirebaseHelper::Init(*BrivoObject::Create({{"a", "default"}}), nullptr);
    AdvanceTo(0.5);
    ASSERT_EQ(Status(), "FETCHED - IN TIME");
    EXPECT_TRUE(world_.log().Contains("[FirebaseHelper] SaveConfig"));
    EXPECT_EQ(FileText(CachePath()), R"({"a": "previous"})");
}

// ---- typed reads

TEST_F(FirebaseHelperTest, TypedReadsConvertTextsAndFallBackToTheDefault) {
    FirebaseHelper::Init(*BrivoObject::Create({{"one", "1"},
                                               {"zero", "0"},
                                               {"true", "true"},
                                               {"FALSE", " FALSE "},
                                               {"zeroPointZero", "0.0"},
                                               {"half", "0.5"},
                                               {"empty", ""},
                                               {"word", "abc"},
                                               {"jsonTrue", true},
                                               {"jsonNumber", 7},
                                               {"count", "14400"},
                                               {"null", nullptr}}),
                         nullptr);
    struct BoolRead {
        const char* key;
        bool defaultValue;
        bool expected;
    };
    // Where a text converts, the default is the opposite of the expected result, so falling back
    // cannot pass for converting. " FALSE " shows that case and outer spaces are ignored, and
    // "0.5" is true because it is not cut down to 0. An empty text gives back whichever default
    // was passed.
    const BoolRead bools[] = {
        {"one", false, true},   {"zero", true, false},         {"true", false, true}, {"FALSE", true, false},
        {"zeroPointZero", true, false}, {"half", false, true}, {"empty", true, true}, {"empty", false, false},
        {"missing", true, true}, {"word", true, true},          {"jsonTrue", false, true},
        {"jsonNumber", false, true},
    };
    for (const auto& read : bools)
        EXPECT_EQ(FirebaseHelper::GetConfigValue<bool>(read.key, read.defaultValue), read.expected) << read.key;

    EXPECT_EQ(FirebaseHelper::GetConfigValue<int>("count", 5), 14400);
    EXPECT_EQ(FirebaseHelper::GetConfigValue<int>("word", 5), 5);
    EXPECT_EQ(FirebaseHelper::GetConfigValue<int>("jsonNumber", 5), 7);
    EXPECT_EQ(FirebaseHelper::GetConfigValue<int>("null", 5), 5);
    EXPECT_EQ(FirebaseHelper::GetConfigValue<std::string>("jsonNumber", ""), "7");
    EXPECT_EQ(FirebaseHelper::GetConfigValue<std::optional<std::string>>("missing", std::nullopt), std::nullopt);
    // A key that holds null differs from a missing one: read as an optional it gives nullopt even
    // though the default is "x", while the int read above falls back to 5.
    EXPECT_EQ(FirebaseHelper::GetConfigValue<std::optional<std::string>>("null", "x"), std::nullopt);
}

// ---- the service's analytics

TEST_F(FirebaseHelperTest, TheUserIdWaitsForTheServiceAndEventsGoOutOnlyWhileItIsAvailable) {
    FirebaseHelper::SetUserId("42");
    FirebaseHelper::LogEvent("dropped");
    remote_->ScriptCheck(DependencyStatus::Available, 100ms);
    remote_->ScriptFetch(Fetch::Success, {}, Sdk::RecordingRemoteConfig::NEVER);
    FirebaseHelper::Init(*BrivoObject::Create(), nullptr);
    AdvanceTo(0.5);
    FirebaseHelper::LogEvent("click_tips_button", "hint", 1);
    FirebaseHelper::LogEvent("push_open", "id", std::string("p1"));
    FirebaseHelper::SetUserId("43");
    EXPECT_EQ(remote_->CallTexts(), (std::vector<std::string>{
                                        "remoteConfig.checkAndFixDependencies()",
                                        R"(remoteConfig.setUserId("42"))",
                                        R"(remoteConfig.setUserProperty(brivo_user_id, "42"))",
                                        "remoteConfig.setDefaults({})",
                                        "remoteConfig.fetch(0)",
                                        "remoteConfig.logEvent(click_tips_button, [hint=1])",
                                        R"(remoteConfig.logEvent(push_open, [id="p1"]))",
                                        R"(remoteConfig.setUserId("43"))",
                                        R"(remoteConfig.setUserProperty(brivo_user_id, "43"))",
                                    }));
}

}  // namespace
}  // namespace Corvel::Testing
