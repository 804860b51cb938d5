#pragma once
// NotificationsManager: cancels and rebuilds the schedule of local reminders at start, on every
// pause and resume and after each completed level (SetNotifs), from NotificationSchedule; reports
// an opened notification to analytics and passes the push token on. The host has no time zone,
// so its UTC serves as the local time.
//
// The level sequencer (a later part) gives the shown level through Targets().VisualLevel (0 when
// it is not set). Main thread only.

#include "game/services/NotificationSchedule.h"
#include "platform/engine/Component.h"
#include "platform/sdk/LocalNotifications.h"

#include <functional>
#include <string>

class NotificationsManager : public Corvel::Component {
public:
    static constexpr const char* AB_NEW_PUSH = "abNewPush";
    static constexpr const char* PUSH_OPEN_EVENT = "push_open";

    struct Receivers {
        std::function<int()> VisualLevel;  // LevelLoader::VisualLevel
    };
    static Receivers& Targets();

    NotificationSchedule::TimePoint sessionStartTime;
    int notificationId = 1;

    void SetNotifs();
    void ClearNotifications();
    void OnLocalNotificationOpened(const Corvel::Sdk::LocalNotification& notification);
    void OnNotificationReceived(const std::string& id);
    void OnPushTokenReceived(const std::string& token);

protected:
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    void InitManager();
};
