/*
 * Exercises Analytics against a RecordingTracker, with the test's own thread acting as the main
 * thread. SetUp binds the fixture's dispatcher to that thread; a worker's report then waits until
 * the test pumps the queue. Tests install the tracker themselves, since several of them check what
 * happens before that. The fixture resets nothing in the static state of Analytics, so a test that
 * expects no tracker, debug id or metrics needs a process where none was set earlier.
 */
#include "backend/transport/Analytics.h"

#include "backend/transport/testing/RecordingTracker.h"
#include "backend/transport/BrivoConfig.h"
#include "platform/engine/AppInfo.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/MemoryPreferences.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace Corvel::Brivo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using Testing::RecordingTracker;

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        dispatcher_.BindToCurrentThread();
    }

    void SetTracker() { Analytics::SetTracker(tracker_, dispatcher_); }

    // Runs fn on a worker and pumps the main queue until it is done.
    void OnWorker(const std::function<void()>& fn) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            fn();
            done = true;
        });
        while (!done) {
            dispatcher_.Pump();
            std::this_thread::yield();
        }
        worker.join();
    }

    std::shared_ptr<RecordingTracker> tracker_ = std::make_shared<RecordingTracker>();
    Dispatcher dispatcher_;
};

TEST_F(AnalyticsTest, ReportsAreDroppedWhileNoTrackerIsReady) {
    // The map serves as a probe: TrackEvent writes event_type only once CheckReady has passed, so
    // its absence shows that the report was dropped early.
    auto properties = BrivoObject::Create({{"k", 1}});
    Analytics::TrackEvent("early", properties);
    Analytics::TrackError("early error", nullptr);
    EXPECT_FALSE(properties->ContainsKey("event_type"));

    // From here the remaining conditions of CheckReady fail one at a time: first a tracker that is
    // not initialised, then an initialised one with the switch off.
    tracker_->SetInitialized(false);
    SetTracker();
    Analytics::TrackEvent("not initialised", properties);
    EXPECT_FALSE(properties->ContainsKey("event_type"));

    tracker_->SetInitialized(true);
    Analytics::SetIsEnabled(false);
    Analytics::TrackEvent("disabled", properties);
    EXPECT_FALSE(Analytics::CheckReady());

    Analytics::SetIsEnabled(true);
    Analytics::TrackEvent("ready");
    // Exactly one event shows that the earlier reports were discarded, not queued for later
    // delivery.
    ASSERT_EQ(tracker_->Events().size(), 1u);
    EXPECT_EQ(tracker_->Events()[0].EventType(), "ready");
    EXPECT_THAT(tracker_->Errors(), IsEmpty());
}

// One row of inputs and expected entries. A ping of zero means unknown, and a source without a
// reaction stands for a client that is not connected. An empty pingMs or reactionMs means the key
// must be missing from the map altogether.
struct AddedCase {
    const char* label;
    Analytics::TimeSpan ping;
    bool hasSource;
    std::optional<Analytics::TimeSpan> reaction;
    std::optional<double> pingMs;
    std::optional<double> reactionMs;
};

TEST_F(AnalyticsTest, EventsGetNameVersionPingAndServerReactionWhenKnown) {
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    // The second row checks that fractions survive the conversion: 25,500 microseconds must arrive
    // as 25.5 milliseconds, not 25.
    const AddedCase cases[] = {
        {"nothing known", milliseconds(0), false, std::nullopt, std::nullopt, std::nullopt},
        {"ping only", microseconds(25500), false, std::nullopt, 25.5, std::nullopt},
        {"client not connected", milliseconds(0), true, std::nullopt, std::nullopt, std::nullopt},
        {"connected client", milliseconds(12), true, milliseconds(40), 12.0, 40.0},
    };
    SetTracker();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Analytics::SetPingTime(c.ping);
        // The null branch becomes an empty function, which removes any source left by the row
        // before. The lambda keeps its own copy of the reaction.
        Analytics::SetServerReactionSource(
            c.hasSource ? Analytics::ServerReactionSource([r = c.reaction] { return r; }) : nullptr);
        auto properties = BrivoObject::Create({{"mine", "x"}});
        Analytics::TrackEvent("Some Event", properties);

        // Events pile up in the tracker over the rows, so the latest one belongs to this row.
        const auto event = tracker_->Events().back();
        EXPECT_EQ(event.name, "Brivo Event");
        EXPECT_EQ(event.properties, properties) << "the caller's map is passed on, changed in place";
        EXPECT_EQ(properties->SafeGetString("event_type"), "Some Event");
        EXPECT_EQ(properties->SafeGetString("brivo_package_version"), "3.4.1");
        EXPECT_EQ(properties->SafeGetString("mine"), "x");
        double value = 0;
        // Comparing the lookup's result with has_value catches both a missing entry and one sent
        // as zero when nothing is known.
        EXPECT_EQ(BrivoObject::TryGetValue<double>(*properties, "ping_time", value), c.pingMs.has_value());
        if (c.pingMs) {
            EXPECT_DOUBLE_EQ(value, *c.pingMs);
        }
        EXPECT_EQ(BrivoObject::TryGetValue<double>(*properties, "server_reaction", value), c.reactionMs.has_value());
        if (c.reactionMs) {
            EXPECT_DOUBLE_EQ(value, *c.reactionMs);
        }
    }
    // Without properties a new map is made.
    Analytics::TrackEvent("bare");
    EXPECT_EQ(tracker_->Events().back().EventType(), "bare");
}

TEST_F(AnalyticsTest, UserIdSetEarlyReachesTheTrackerWithTheDebugId) {
    // This has to be done before SetTracker, because the hand-over reads the debug id at that
    // moment and sends no property if there is none. The inputs are fixed so that the expected id
    // can be written out below.
    Preferences::SetCurrent(std::make_shared<MemoryPreferences>());
    AppInfo::SetDeviceUniqueId("device-1");
    AppInfo::SetIdentifier("com.example.game");
    BrivoConfig::InitAppInfo();

    Analytics::SetUserId("41");
    Analytics::SetUserId("42");  // replaces the first
    EXPECT_THAT(tracker_->Calls(), IsEmpty());
    SetTracker();
    // SetTracker finds the waiting id and delivers it without any report being made. Only the last
    // id arrives, as there is a single slot for it.
    EXPECT_THAT(tracker_->UserIds(), ElementsAre("42"));
    EXPECT_THAT(tracker_->UserProperties(), ElementsAre(Pair("debugID", "l37gAu6cAB8/651D")));

    // Handed over once; a later id goes straight through.
    Analytics::TrackEvent("e");
    // The event before this ran CheckReady again with the slot already cleared, so 42 must not
    // appear a second time.
    Analytics::SetUserId("43");
    EXPECT_THAT(tracker_->UserIds(), ElementsAre("42", "43"));
}

TEST_F(AnalyticsTest, UserIdWaitsForAnUninitialisedTrackerAndComesWithTheNextReport) {
    tracker_->SetInitialized(false);
    SetTracker();
    // CheckReady stops at IsInitialized here and leaves the id in place.
    Analytics::SetUserId("7");
    EXPECT_THAT(tracker_->UserIds(), IsEmpty());
    tracker_->SetInitialized(true);
    // An error report passes through CheckReady too, so it delivers the id before the error
    // itself.
    Analytics::TrackError("boom", nullptr);
    EXPECT_THAT(tracker_->UserIds(), ElementsAre("7"));
    // No debug id before the configuration built one: no user property.
    EXPECT_THAT(tracker_->UserProperties(), IsEmpty());
    EXPECT_EQ(tracker_->Errors().size(), 1u);
}

TEST_F(AnalyticsTest, WorkerReportsReachTheTrackerOnTheMainThreadWhileTheWorkerWaits) {
    SetTracker();
    const auto mainThread = std::this_thread::get_id();
    std::thread::id workerThread;
    // Created outside the worker so that the recorded pointer can be compared with it at the end.
    auto error = std::make_exception_ptr(std::runtime_error("udp down"));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        workerThread = std::this_thread::get_id();
        // Makes its tracker call directly on the worker, so the first action to reach the queue is
        // the event that follows.
        Analytics::SetUserId("9");
        Analytics::TrackEvent("from worker");
        Analytics::TrackError("NetworkLoop error", error, BrivoObject::Create({{"p", 1}}));
        done = true;
    });
    // The worker cannot finish its first report until the main thread runs it.
    while (dispatcher_.PendingCount() == 0) std::this_thread::yield();
    // The event is queued but nothing has pumped yet, so the worker must still be blocked inside
    // TrackEvent.
    EXPECT_THAT(tracker_->Events(), IsEmpty());
    EXPECT_FALSE(done);
    // A loop is needed because the worker queues the error only after its event has run.
    while (!done) {
        dispatcher_.Pump();
        std::this_thread::yield();
    }
    // After the join, workerThread, which is not atomic, can be read here without a race.
    worker.join();

    ASSERT_EQ(tracker_->Events().size(), 1u);
    EXPECT_EQ(tracker_->Events()[0].thread, mainThread);
    ASSERT_EQ(tracker_->Errors().size(), 1u);
    EXPECT_EQ(tracker_->Errors()[0].thread, mainThread);
    EXPECT_EQ(tracker_->Errors()[0].name, "NetworkLoop error");
    EXPECT_EQ(tracker_->Errors()[0].error, error);
    EXPECT_EQ(tracker_->Errors()[0].properties->SafeGetValue<int>("p", 0), 1);
    // The user id goes over on the reporting thread.
    ASSERT_FALSE(tracker_->Calls().empty());
    EXPECT_EQ(tracker_->Calls()[0].what, "SetUserId");
    EXPECT_EQ(tracker_->Calls()[0].thread, workerThread);
}

TEST_F(AnalyticsTest, WorkerReportIsDroppedWhenTheMainQueueIsShutDown) {
    SetTracker();
    // Nothing pumps the queue from here on, so the join below would hang if the report waited
    // instead of giving up.
    dispatcher_.Shutdown();
    std::thread worker([] { Analytics::TrackEvent("late"); });
    worker.join();
    EXPECT_THAT(tracker_->Events(), IsEmpty());
}

TEST_F(AnalyticsTest, ErrorCodeNotOkIsReportedUnlessDeclinedWithSecretsMasked) {
    SetTracker();
    tracker_->DeclineErrorCode("eventLocked");
    // Secrets sit at the top level, in a nested object and in an object within a list, so masking
    // has to descend through both kinds of container.
    auto data = BrivoObject::Create({{"password", "pw"},
                                     {"user", BrivoObject::Create({{"auth", "a"}, {"authInt", "ai"}, {"id", 3}})},
                                     {"items", std::make_shared<BrivoList>(BrivoList{BrivoObject::Create({{"ckey", "c"}})})}});

    Analytics::TrackErrorCodeNotOk("action.run", "eventLocked", data);
    EXPECT_THAT(tracker_->Events(), IsEmpty());

    Analytics::TrackErrorCodeNotOk("auth.reset", "noSuchUser", data);
    ASSERT_EQ(tracker_->Events().size(), 1u);
    const BrivoObjectPtr props = tracker_->Events()[0].snapshot;
    EXPECT_EQ(props->SafeGetString("event_type"), "ErrorCode not ok");
    EXPECT_EQ(props->SafeGetString("message_type"), "auth.reset");
    EXPECT_EQ(props->SafeGetString("error_code"), "noSuchUser");
    // Compared as exact text, so key order counts as well; id is no secret and must keep its value
    // of 3.
    EXPECT_EQ(props->SafeGetString("data"),
              R"({"password":"***","user":{"auth":"***","authInt":"***","id":3},"items":[{"ckey":"***"}]})");
    EXPECT_EQ(data->SafeGetString("password"), "pw") << "the answer itself is not changed";

    // Without an answer the data key must still exist and hold null; Find returning a null pointer
    // would mean the key is missing.
    Analytics::TrackErrorCodeNotOk("attr.set", "invalidData", nullptr);
    ASSERT_EQ(tracker_->Events().size(), 2u);
    const BrivoObjectPtr second = tracker_->Events()[1].snapshot;
    const BrivoValue* none = second->Find("data");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->IsNull());

    // Three reports give three questions, the declined one included, which shows that the
    // TrackEvent call inside does not ask again.
    std::vector<std::string> asked;
    for (const auto& call : tracker_->Calls()) {
        if (call.what == "CheckErrorCodeTracking") asked.push_back(call.first + "/" + call.second);
    }
    EXPECT_THAT(asked, ElementsAre("action.run/eventLocked", "auth.reset/noSuchUser", "attr.set/invalidData"));
}

TEST_F(AnalyticsTest, SocketStartConnectionCarriesTheSocketAndTheUrl) {
    SetTracker();
    // Sent before any url is set, so its connection_url is expected to be null, while the second
    // report picks up the new one.
    Analytics::TrackSocketStartConnection("EventWebSocketWrapper");
    Analytics::SetConnectionUrl("10.0.0.1:7777");
    Analytics::TrackSocketStartConnection("UdpSocketWrapper");
    const auto events = tracker_->EventsOfType("Socket Start Connection");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].snapshot->SafeGetString("socket"), "EventWebSocketWrapper");
    EXPECT_TRUE(events[0].snapshot->Find("connection_url")->IsNull());
    EXPECT_EQ(events[1].snapshot->SafeGetString("socket"), "UdpSocketWrapper");
    EXPECT_EQ(events[1].snapshot->SafeGetString("connection_url"), "10.0.0.1:7777");
}

TEST_F(AnalyticsTest, MetricsStartEmptyAndAreSafeToWriteFromWorkers) {
    EXPECT_EQ(Analytics::PingTime(), Analytics::TimeSpan::zero());
    EXPECT_EQ(Analytics::UdpSendHandshakeTime(), Analytics::TimeSpan::zero());
    EXPECT_EQ(Analytics::WebSocketDisconnectReason(), std::nullopt);
    EXPECT_EQ(Analytics::ConnectionUrl(), std::nullopt);
    EXPECT_EQ(Analytics::UdpException(), nullptr);
    EXPECT_FALSE(Analytics::UdpDnsResolved());

    // Four threads overwrite the same metrics 200 times each, mixing an atomic time with values
    // behind the lock.
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i) {
        writers.emplace_back([i] {
            for (int n = 0; n < 200; ++n) {
                Analytics::SetPingTime(std::chrono::milliseconds(i + 1));
                Analytics::SetWebSocketDisconnectReason("reason " + std::to_string(i));
                Analytics::SetUdpException(std::make_exception_ptr(std::runtime_error("x")));
                (void)Analytics::WebSocketDisconnectReason();
            }
        });
    }
    for (auto& t : writers) t.join();
    // Which writer comes last is open, so only what holds for all of them is checked: the ping
    // ends between 1 and 4 ms, and the reason is one whole text from "reason 0" to "reason 3".
    EXPECT_GT(Analytics::PingTime(), Analytics::TimeSpan::zero());
    EXPECT_THAT(*Analytics::WebSocketDisconnectReason(), ::testing::StartsWith("reason "));
}

}  // namespace
}  // namespace Corvel::Brivo
