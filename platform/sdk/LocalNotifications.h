#pragma once
// LocalNotifications: the phone's local-notification service: schedule a notification at a local
// date and time, cancel the pending ones, clear the delivered ones, and two callbacks (a
// notification the player opened, the push token of the device).
//
// Contract: calls are made on the main thread and never fail; the callbacks run on the main
// thread. Shared() is the service the game uses; until SetShared installs another it is the
// program's stand-in, which writes each scheduled notification to the log. Shared()/SetShared are
// safe from any thread.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Corvel::Sdk {

struct LocalNotification {
    std::string id;
    std::string title;
    std::string body;
    std::chrono::system_clock::time_point fireTime;  // local wall-clock time
};

class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;

    virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;
    virtual void Schedule(const LocalNotification& notification) = 0;
    virtual void CancelAllPending() = 0;
    virtual void ClearDelivered() = 0;

    std::function<void(const LocalNotification&)> OnNotificationOpened;
    std::function<void(const std::string& token)> OnPushTokenReceived;

    static std::shared_ptr<LocalNotifications> Shared();
    // nullptr puts the program's stand-in back.
    static void SetShared(std::shared_ptr<LocalNotifications> service);
};

// "[Notifications] scheduled <local time> <title>: <body>".
class LoggingLocalNotifications : public LocalNotifications {
public:
    bool IsInitialized() const override { return initialized_; }
    void Initialize() override;
    void Schedule(const LocalNotification& notification) override;
    void CancelAllPending() override;
    void ClearDelivered() override {}

private:
    bool initialized_ = false;
};

class Recorder;
// The test fake: "notifications.initialize()", "notifications.schedule("2027-03-11 11:00:00",
// "title", "body")", "notifications.cancelAllPending()", "notifications.clearDelivered()".
class RecordingLocalNotifications : public LocalNotifications {
public:
    static constexpr const char* DEFAULT_SERVICE = "notifications";
    explicit RecordingLocalNotifications(std::shared_ptr<Recorder> recorder, std::string service = DEFAULT_SERVICE);

    bool IsInitialized() const override { return initialized_; }
    void Initialize() override;
    void Schedule(const LocalNotification& notification) override;
    void CancelAllPending() override;
    void ClearDelivered() override;

private:
    std::shared_ptr<Recorder> recorder_;
    std::string service_;
    bool initialized_ = false;
};

// "YYYY-MM-DD hh:mm:ss" of a wall-clock time.
std::string LocalTimeText(std::chrono::system_clock::time_point time);

}  // namespace Corvel::Sdk
