/*
 * Runs NotificationsManager against a recording notification service and checks the order and
 * number of its calls, then the event sent for an opened reminder. The service and Targets() are
 * shared state, so the fixture installs its recorder before a component starts and resets both
 * afterwards.
 */
#include "game/services/NotificationsManager.h"

#include "game/services/testing/AdTestSupport.h"
#include "platform/sdk/LocalNotifications.h"

#include <gtest/gtest.h>

namespace Corvel::Testing {
namespace {

class NotificationsManagerTest : public AdTest {
protected:
    // The member initializer of notifications_ has run by now, although it is declared further
    // down.
    NotificationsManagerTest() { Sdk::LocalNotifications::SetShared(notifications_); }
    ~NotificationsManagerTest() override {
        Sdk::LocalNotifications::SetShared(nullptr);
        NotificationsManager::Targets() = {};
    }
    std::size_t Scheduled() const { return recorder_->Calls("notifications", "schedule").size(); }

    std::shared_ptr<Sdk::RecordingLocalNotifications> notifications_ =
        std::make_shared<Sdk::RecordingLocalNotifications>(recorder_);
};

TEST_F(NotificationsManagerTest, TheScheduleIsRebuiltAtStartPauseAndResumeAndOnRequest) {
    // No string table is loaded: the texts fall back to their keys, so every body is present.
    UseRemoteValues({{"abNewPush", "1"}});
    auto& manager = world_.engine().CreateObject("Notifications").AddComponent<NotificationsManager>();
    world_.RunFrame();
    const auto calls = recorder_->Texts("notifications");
    // Stops the test if the three indexed calls below are not there.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "notifications.initialize()");
    EXPECT_EQ(calls[1], "notifications.cancelAllPending()");
    EXPECT_EQ(calls[2], "notifications.clearDelivered()");
    const std::size_t perBuild = Scheduled();
    // Table 1 has 31 entries, and none is dropped because no body is empty.
    EXPECT_EQ(perBuild, 31u);
    const auto rebuilds = [&] { return recorder_->Calls("notifications", "cancelAllPending").size(); };
    EXPECT_EQ(rebuilds(), 1u);
    world_.engine().Background(Seconds(60.0));  // pause and resume
    EXPECT_EQ(rebuilds(), 1u + 2 * 2);           // each clears, then rebuilds (which clears again)
    manager.SetNotifs();
    // One more than the 5 so far: a direct SetNotifs clears once.
    EXPECT_EQ(rebuilds(), 6u);
    EXPECT_TRUE(world_.log().Contains("NOTIFICATIONS:"));
}

TEST_F(NotificationsManagerTest, AnOpenedNotificationIsReportedWithTheRemoteValue) {
    UseRemoteValues({{"abNewPush", "2"}});
    world_.engine().CreateObject("Notifications").AddComponent<NotificationsManager>();
    world_.RunFrame();
    recorder_->Clear();
    // Calls the handler that InitManager set, as the service would. The id "4" is not part of the
    // expected event, which carries the remote value 2.
    notifications_->OnNotificationOpened(Sdk::LocalNotification{"4", "Come back", "", {}});
    EXPECT_EQ(recorder_->Texts(remote_->Service(), "logEvent"),
              std::vector<std::string>{"remoteConfig.logEvent(push_open, [abNewPush=2])"});
}

}  // namespace
}  // namespace Corvel::Testing
