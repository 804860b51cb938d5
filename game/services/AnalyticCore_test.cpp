/*
 * Exercises the life of AnalyticCore around its events: when services start, which properties are
 * added, how session counters move, and how errors, user ids and worker-thread calls are routed.
 * Tests make a core either idle or started, act on it or on the static Brivo::Analytics and
 * TestLogic entry points, then read the shared recorder. Preferences are the other shared state,
 * and the moment they are written, before or after the core starts, often decides the result.
 * Calls from other threads show up after a frame has run.
 */
#include "game/services/AnalyticCore.h"

#include "backend/transport/Analytics.h"
#include "game/app/TestLogic.h"
#include "game/services/testing/AnalyticsTestSupport.h"
#include "platform/engine/Device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace Corvel::Testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* COMMON = R"(day: 0, installDate: "n/a", levelBest: 1)";

// Walks one core through both states. Calls made while the switch is off are dropped, not queued:
// the final event list holds nothing from the first half.
TEST_F(AnalyticsTest, NothingIsSentWhileTheSwitchIsOffAndEverythingFlowsOnceItIsOn) {
    auto& core = MakeCore();
    core.CastLevelStart("BASIC", 1, 0, 5);
    core.CastLevelFinish("WIN", "BASIC", 1, 0, 5, 5, 100, 30, 0, 0, 0, 0, {});
    core.CastWindowShown("fbPopup");
    core.RefreshFields(3);
    core.SetTestName(std::string("ab"));
    Brivo::Analytics::TrackEvent("user.login");

    EXPECT_FALSE(core.IsInitialized());
    EXPECT_FALSE(core.Started());
    EXPECT_THAT(recorder_->Texts("productAnalytics"), IsEmpty());
    EXPECT_THAT(SecondaryCalls(), IsEmpty());
    // The fallback is -1, so reading 0 proves that the counter is stored and that the blocked
    // level events did not raise it.
    EXPECT_EQ(world_.prefs().GetInt(AnalyticCore::SESSION_LEVEL_STARTS_KEY, -1), 0);
    EXPECT_EQ(world_.prefs().GetInt(AnalyticCore::SESSION_LEVELS_COMPLETED_KEY, -1), 0);

    world_.prefs().SetInt(AnalyticCore::USE_AMPLITUDE_KEY, 1);
    // Written before Init so that a starting value other than zero can be followed: 4 goes out as
    // a user property, and the next level start stores 5.
    world_.prefs().SetInt(AnalyticCore::SESSION_LEVEL_STARTS_KEY, 4);
    world_.prefs().SetString("id", "77");
    core.Init();
    EXPECT_TRUE(core.IsInitialized());
    // The order matters here: session tracking and logging are set before init, init receives the
    // stored id "77", and the user properties come after it.
    EXPECT_THAT(recorder_->Texts("productAnalytics"),
                ElementsAre("productAnalytics.trackSessionEvents(true)", "productAnalytics.setLogging(true)",
                            R"(productAnalytics.init("fedcba9876543210fedcba9876543210", "77"))",
                            "productAnalytics.setUserProperty(sessisonLevelsCompleted, 0)",
                            "productAnalytics.setUserProperty(sessionLevelStarts, 4)"));

    core.CastLevelStart("BASIC", 1, 0, 5);
    EXPECT_EQ(world_.prefs().GetInt(AnalyticCore::SESSION_LEVEL_STARTS_KEY), 5) << "counts on from the stored value";
    Brivo::Analytics::TrackEvent("user.login");
    ASSERT_EQ(primary_->EventNames(), (std::vector<std::string>{"Level start", "Brivo Event"}));
    // A backend event keeps its own name as the first property, because the event itself is sent
    // under the shared name "Brivo Event".
    EXPECT_EQ(std::get<std::string>(primary_->Events()[1].properties[0].second), "user.login");
}

TEST_F(AnalyticsTest, TheSwitchAloneStartsTheServicesAtTheFirstGatedCall) {
    auto& core = MakeCore();
    // Set after the core exists and with no call to Init, so the cast below has to notice the
    // switch, start the services and still deliver its own event.
    world_.prefs().SetInt(AnalyticCore::USE_AMPLITUDE_KEY, 1);
    core.CastTutorial("TAP");
    EXPECT_TRUE(core.Started());
    EXPECT_THAT(PrimaryEvents(), ElementsAre(std::string(R"(productAnalytics.logEvent("Tutorial", {type: "TAP", )") +
                                             COMMON + "})"));
}

TEST_F(AnalyticsTest, CommonPropertiesOverwriteOwnOnesAndGoToBothServices) {
    auto& core = MakeStartedCore();
    // These values are stored after the start, which shows that the core reads them when an event
    // is sent and does not keep a copy from startup.
    world_.prefs().SetInt("day", 3);
    world_.prefs().SetString("installDate", "2026-12-01");
    world_.prefs().SetInt("currentLevel", 12);
    core.TrackEvent("Custom", BrivoObject::Create({{"day", 99}, {"levelBest", "x"}, {"own", true}}));

    // An overwritten property keeps its place and a new one is appended: day turns from 99 into 3
    // and levelBest from "x" into 12 where they stood, while installDate lands at the end.
    const std::string expected = R"({day: 3, levelBest: 12, own: true, installDate: "2026-12-01"})";
    EXPECT_THAT(PrimaryEvents(), ElementsAre(R"(productAnalytics.logEvent("Custom", )" + expected + ")"));
    EXPECT_THAT(SecondaryCalls(), ElementsAre(R"(bufferedAnalytics.reportEvent("Custom", )" + expected + ")"));

    // The internet status joins the common properties when this hook supplies one, and comes last.
    AnalyticCore::Inputs().InternetStatus = [] { return std::string("NetVerified"); };
    // A null property object is accepted, and the event then carries the common properties alone.
    core.TrackEvent("Plain", nullptr);
    AnalyticCore::Inputs().InternetStatus = nullptr;
    EXPECT_EQ(PrimaryEvents().back(),
              R"(productAnalytics.logEvent("Plain", {day: 3, installDate: "2026-12-01", levelBest: 12, internet_status: "NetVerified"}))");
}

// Level start and level finish are each followed by a flush, while the window event between them
// waits in the buffer until the flush of the level finish.
TEST_F(AnalyticsTest, TheSecondaryBufferIsSentAfterLevelEventsOnly) {
    auto& core = MakeStartedCore();
    core.CastLevelStart("BASIC", 1, 0, 5);
    core.CastWindowShown("settingsPopUp");
    core.CastLevelFinish("LOSS", "BASIC", 1, 0, 5, 2, 40, 60, 1, 0, 0, 3, {});

    std::vector<std::string> methods;
    for (const auto& call : recorder_->Calls("bufferedAnalytics")) methods.push_back(call.method);
    EXPECT_THAT(methods, ElementsAre("reportEvent", "sendEventsBuffer", "reportEvent", "reportEvent", "sendEventsBuffer"));
}

TEST_F(AnalyticsTest, SessionCountersMoveAroundTheirEventsAndResetAtStart) {
    // Leftovers of an earlier session: starting the core must bring both 9s back to 0, or the
    // final counts would be 10.
    world_.prefs().SetInt(AnalyticCore::SESSION_LEVEL_STARTS_KEY, 9);
    world_.prefs().SetInt(AnalyticCore::SESSION_LEVELS_COMPLETED_KEY, 9);
    auto& core = MakeStartedCore();
    core.CastLevelStart("BASIC", 1, 0, 5);
    core.CastLevelFinish("WIN", "BASIC", 1, 0, 5, 5, 100, 30, 0, 0, 0, 0, {});
    // A skipped level sends its event but does not count as completed, so the counter stays at 1.
    core.CastLevelFinish("SKIP", "BASIC", 2, 0, 5, 0, 0, 3, 0, 0, 0, 0, {});

    EXPECT_EQ(world_.prefs().GetInt(AnalyticCore::SESSION_LEVEL_STARTS_KEY), 1);
    EXPECT_EQ(world_.prefs().GetInt(AnalyticCore::SESSION_LEVELS_COMPLETED_KEY), 1);
    // Both kinds of call go into one list because their relative order is under test: the start
    // counter moves after its event, the completed counter before its event.
    std::vector<std::string> order;
    for (const auto& call : recorder_->Calls("productAnalytics"))
        if (call.method == "logEvent" || call.method == "setUserProperty") order.push_back(call.Text().substr(0, 60));
    EXPECT_THAT(order, ElementsAre("productAnalytics.setUserProperty(sessisonLevelsCompleted, 0)",
                                   "productAnalytics.setUserProperty(sessionLevelStarts, 0)",
                                   ::testing::StartsWith(R"(productAnalytics.logEvent("Level start")"),
                                   "productAnalytics.setUserProperty(sessionLevelStarts, 1)",
                                   "productAnalytics.setUserProperty(sessisonLevelsCompleted, 1)",
                                   ::testing::StartsWith(R"(productAnalytics.logEvent("Level finish")"),
                                   ::testing::StartsWith(R"(productAnalytics.logEvent("Level finish")")));
}

TEST_F(AnalyticsTest, UserIdReachesTheRemoteServiceOnceAvailableEvenWithTheSwitchOff) {
    auto& core = MakeCore();
    core.SetUserId("501");
    // Passing frames alone must not lose the id or send it early; it is held until the fetch below
    // makes the remote service available.
    world_.RunFrames(3);
    EXPECT_THAT(recorder_->Texts(), IsEmpty()) << "the remote service is not available yet";

    FetchRemoteConfig();
    EXPECT_THAT(recorder_->Texts(), Contains(R"(bufferedAnalytics.setUserProfileID("501"))"));
    EXPECT_THAT(recorder_->Texts(), Contains(R"(remoteConfig.setUserId("501"))"));
    // The primary service differs from the other two: it gets a user id only once the switch is
    // on, as "502" shows.
    EXPECT_THAT(recorder_->Texts("productAnalytics"), IsEmpty());

    world_.prefs().SetInt(AnalyticCore::USE_AMPLITUDE_KEY, 1);
    core.SetUserId("502");
    EXPECT_THAT(recorder_->Texts("productAnalytics"), Contains(R"(productAnalytics.setUserId("502"))"));
}

TEST_F(AnalyticsTest, BackendUserIdAndPropertiesFromAWorkerAreHandedToTheMainThread) {
    MakeStartedCore();
    Brivo::Analytics::SetUserId("42");  // on the main thread: at once
    std::thread worker([] { Brivo::Analytics::SetUserId("43"); });
    // Joining first makes the next check reliable: the worker's call has certainly been made, yet
    // only "42" is recorded until a frame runs on the main thread.
    worker.join();
    EXPECT_THAT(recorder_->Texts("productAnalytics", "setUserId"), ElementsAre(R"(productAnalytics.setUserId("42"))"));
    world_.RunFrame();
    EXPECT_THAT(recorder_->Texts("productAnalytics", "setUserId"),
                ElementsAre(R"(productAnalytics.setUserId("42"))", R"(productAnalytics.setUserId("43"))"));
}

TEST_F(AnalyticsTest, RefreshFieldsPushesTheStandingPropertiesAndUserInitGoesOutOnceAfterAFetch) {
    auto& core = MakeStartedCore();
    world_.device().SetLanguage("Russian");
    world_.prefs().SetInt("day", 2);
    core.RefreshFields(1);
    EXPECT_THAT(PrimaryEvents(), IsEmpty()) << "no User init before the configuration is fetched";
    // Property() returns the recorded text form, so strings carry their own quotes and numbers do
    // not.
    EXPECT_EQ(primary_->Property("locale"), "\"Russian\"");
    EXPECT_EQ(primary_->Property("dev"), "\"False\"");
    EXPECT_EQ(primary_->Property("levelBest"), "1");
    EXPECT_EQ(primary_->Property("gamesWon"), "0");
    EXPECT_EQ(primary_->Property("day"), "2");
    EXPECT_EQ(primary_->Property("installDate"), "\"n/a\"");

    FetchRemoteConfig();
    // The refresh before the fetch did not use up the single "User init"; this one sends it and
    // the next finds userInitSent set.
    core.RefreshFields(4);
    core.RefreshFields(5);
    EXPECT_EQ(primary_->EventNames(), std::vector<std::string>{"User init"});
    EXPECT_TRUE(core.userInitSent);
}

TEST_F(AnalyticsTest, TestNameAndTheRemoteFetchEventArriveThroughTheSettingsSeams) {
    MakeStartedCore();
    // Nothing is called on the core directly. Starting it is what connects these static targets to
    // the services.
    TestLogic::Targets().SetTestName(std::string("groupB"));
    TestLogic::Targets().TrackEvent("RemoteConfig Fetch Finished", BrivoObject::Create({{"status", "FAILED"}}));
    EXPECT_EQ(primary_->Property("testName"), "\"groupB\"");
    EXPECT_THAT(PrimaryEvents(),
                ElementsAre(std::string(R"(productAnalytics.logEvent("RemoteConfig Fetch Finished", {status: "FAILED", )") +
                            COMMON + "})"));
}

TEST_F(AnalyticsTest, ErrorCodesOfTheTwoDisabledModulesAreNotTracked) {
    // The answer does not depend on the switch, so a core that was never started is enough.
    auto& core = MakeCore();
    struct Case {
        const char* messageType;
        const char* code;
        bool tracked;
    } cases[] = {{"champTour.get", "champTour.moduleDisabled", false},
                 {"", "champTour.moduleDisabled", false},
                 {"logic.run", "eventLocked", false},
                 {"attr.set", "", true},
                 {"attr.set", "internal", true},
                 {"champTour.get", "EventLocked", true}};
    for (const auto& c : cases)
        EXPECT_EQ(core.CheckErrorCodeTracking(c.messageType, c.code), c.tracked) << c.messageType << " " << c.code;
}

TEST_F(AnalyticsTest, BackendErrorsGoToThePrimaryServiceOnlyWithoutCommonProperties) {
    MakeStartedCore();
    // The exception text is joined to the message with " - " and also sent alone. Without an
    // exception, as in the next call, the message stays as it is and stackTrace and exception are
    // null.
    Brivo::Analytics::TrackError("NetworkLoop error", std::make_exception_ptr(std::runtime_error("socket closed")));
    Brivo::Analytics::TrackError("Tables - Failed to load table 'x'", nullptr,
                                 BrivoObject::Create({{"messageType", "attr.set"}}));

    EXPECT_THAT(PrimaryEvents(),
                ElementsAre(R"(productAnalytics.logEvent("Error", {type: "Exception", logh: "NetworkLoop error - socket closed", stackTrace: "", exception: "socket closed"}))",
                            R"(productAnalytics.logEvent("Error", {messageType: "attr.set", type: "Exception", logh: "Tables - Failed to load table 'x'", stackTrace: null, exception: null}))"));
    EXPECT_THAT(SecondaryCalls(), IsEmpty());
    EXPECT_TRUE(world_.log().Contains("[Brivo AnalyticsTracker] TrackError NetworkLoop error - socket closed"));
}

// A primary service that fails loudly on every event, as a broken SDK might.
class ThrowingLogProductAnalytics : public Sdk::RecordingProductAnalytics {
public:
    using RecordingProductAnalytics::RecordingProductAnalytics;
    void LogEvent(const std::string& name, const Sdk::AnalyticsProperties& properties) override {
        // Recorded before the failure is raised, so the tests can count attempts that failed as
        // well.
        RecordingProductAnalytics::LogEvent(name, properties);
        // Raises the same kind of engine log entry that the core turns into "Error" events, which
        // tries to lead it back into itself.
        EngineLog::Exception("analytics SDK failed on " + name);
    }
};

TEST_F(AnalyticsTest, EngineExceptionsBecomeErrorEventsOtherLogTypesAreIgnoredAndNothingRecurses) {
    auto failing = std::make_shared<ThrowingLogProductAnalytics>(recorder_);
    // Installed before the core starts, so that the core sends to it; the checks therefore read
    // this object and not the fixture's primary_.
    Sdk::ProductAnalytics::SetShared(failing);
    MakeStartedCore();
    EngineLog::Error("plain error");
    EngineLog::Warning("a warning");
    EngineLog::Exception("NullReference in Update");

    // Exactly one event proves two things: the error and warning lines were ignored, and the
    // exception logged inside LogEvent did not produce another event, which would repeat without
    // end.
    ASSERT_EQ(failing->EventNames(), std::vector<std::string>{"Error"});
    EXPECT_EQ(recorder_->Texts("productAnalytics", "logEvent")[0],
              std::string(R"(productAnalytics.logEvent("Error", {type: "Exception", stackTrace: "", logh: "NullReference in Update", )") +
                  COMMON + "})");

    std::thread worker([] { EngineLog::Exception("worker failure"); });
    worker.join();
    world_.RunFrame();
    // The second event shows that the protection against recursion ends with the call it guards,
    // and that a worker's exception is delivered by the next frame.
    EXPECT_EQ(failing->EventNames(), (std::vector<std::string>{"Error", "Error"}));
}

TEST_F(AnalyticsTest, ASecondCoreDestroysItselfAndAMapPropertyIsRefused) {
    auto& first = MakeStartedCore();
    auto& secondObject = world_.engine().CreateObject("Another");
    secondObject.AddComponent<AnalyticCore>();
    world_.RunFrame();
    EXPECT_EQ(AnalyticCore::Instance(), &first);
    // Looked up by name because the object behind secondObject is gone after the frame, and the
    // reference must not be used again.
    EXPECT_EQ(world_.engine().Find("Another"), nullptr);
    EXPECT_THROW(first.SetUserProperty("blob", BrivoObject::Create()), std::logic_error);
}

}  // namespace
}  // namespace Corvel::Testing
