/*
 * Connects the reminder schedule to the notification service. Start prepares the service and makes
 * the first schedule, and every pause or resume makes a new one. SetNotifs gathers the remote
 * values, the time, the level and the random draws into the inputs of NotificationSchedule::Build
 * and hands each result to the service. Opened reminders come back through the service's callback
 * and go on to analytics.
 */
#include "game/services/NotificationsManager.h"

#include "game/app/FirebaseHelper.h"
#include "game/app/LocaleManager.h"
#include "game/app/TestLogic.h"
#include "game/services/AnalyticCore.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RandomSource.h"
#include "platform/runtime/EngineLog.h"

#include <numeric>
#include <vector>

using Corvel::Sdk::LocalNotifications;

NotificationsManager::Receivers& NotificationsManager::Targets() {
    static Receivers receivers;
    return receivers;
}

void NotificationsManager::Start() {
    // Must precede SetNotifs, which passes it on as the session start; InitManager must too, since
    // SetNotifs returns at once on a service that is not initialized.
    sessionStartTime = Corvel::Engine::Current().UtcNow();
    InitManager();
    SetNotifs();
}

void NotificationsManager::InitManager() {
    auto service = LocalNotifications::Shared();
    if (service->IsInitialized()) return;
    // Handlers are in place before Initialize, so an event delivered during that call finds them.
    service->OnNotificationOpened = [this](const auto& n) { OnLocalNotificationOpened(n); };
    service->OnPushTokenReceived = [this](const std::string& token) { OnPushTokenReceived(token); };
    service->Initialize();
}

void NotificationsManager::OnDestroy() {
    auto service = LocalNotifications::Shared();
    // Both handlers capture this and must not be called once the component is gone.
    service->OnNotificationOpened = nullptr;
    service->OnPushTokenReceived = nullptr;
}

// Pause and resume are treated alike: offsets are counted anew from the current time, so a 24 h
// reminder means 24 h after the latest of these events.
void NotificationsManager::OnApplicationPause(bool) {
    if (!LocalNotifications::Shared()->IsInitialized()) return;
    ClearNotifications();
    SetNotifs();
}

void NotificationsManager::ClearNotifications() {
    auto service = LocalNotifications::Shared();
    if (!service->IsInitialized()) return;
    service->CancelAllPending();
    service->ClearDelivered();
}

void NotificationsManager::SetNotifs() {
    auto service = LocalNotifications::Shared();
    if (!service->IsInitialized()) return;
    // Ids start again at 1 below, so the previous schedule has to go first.
    ClearNotifications();
    auto& engine = Corvel::Engine::Current();
    NotificationSchedule::Inputs in;
    in.abNewPush = TestLogic::GetConfigValue<int>(AB_NEW_PUSH, 0);
    in.sortEnabled = TestLogic::GetNotificationSortEnable();
    const TestLogic* logic = TestLogic::Instance();
    in.testMode = logic && logic->InTestMode;
    in.now = engine.UtcNow();
    in.sessionStart = sessionStartTime;
    in.visualLevel = Targets().VisualLevel ? Targets().VisualLevel() : 0;
    const int count = static_cast<int>(NotificationSchedule::Hours(NotificationSchedule::TableFor(in.abNewPush)).size());
    // For table 1 with its 31 entries this draws 0..29; Build reduces it to one of the ten texts.
    in.textStart = engine.Random().Range(0, count - 1);  // 0 .. count - 2
    // The same condition as in Build, which reads dayOneTexts in no other case. Taking them from a
    // shuffled 1..10 makes the three differ.
    if (in.abNewPush == 3 && in.sortEnabled) {
        std::vector<int> numbers(NotificationSchedule::DAY_TEXTS_COUNT);
        std::iota(numbers.begin(), numbers.end(), 1);
        // Shuffle's upper bound is inclusive and Range's is not, hence the + 1.
        NotificationSchedule::Shuffle(numbers, [&](int lo, int hi) { return engine.Random().Range(lo, hi + 1); });
        in.dayOneTexts = {numbers[0], numbers[1], numbers[2]};
    }
    in.localise = [](const std::string& key) { return Corvel::Utils::LocaleManager::GetString(key); };
    // Numbers follow the built list, so texts left out by Build use up no id.
    notificationId = 1;
    std::string block = "NOTIFICATIONS:";
    for (const auto& n : NotificationSchedule::Build(in)) {
        service->Schedule({std::to_string(notificationId++), n.title, n.body, n.fireTime});
        // Minutes are truncated: 20 h 39 min 15 s is logged as 1239.
        block += "\n" + Corvel::Sdk::LocalTimeText(n.fireTime) + " - " +
                 std::to_string(std::chrono::duration_cast<std::chrono::minutes>(n.fireTime - in.now).count()) +
                 " min - " + n.body;
    }
    Corvel::EngineLog::Log(block);
}

void NotificationsManager::OnLocalNotificationOpened(const Corvel::Sdk::LocalNotification& notification) {
    Corvel::EngineLog::Log("Notification opened: " + notification.title);
    OnNotificationReceived(notification.id);
}

void NotificationsManager::OnNotificationReceived(const std::string& id) {
    if (auto* analytics = AnalyticCore::Instance()) analytics->NotificationReceived("local", id);
    // The value is read again at opening, so it can differ from the one the reminder was scheduled
    // under.
    FirebaseHelper::LogEvent(PUSH_OPEN_EVENT, AB_NEW_PUSH, TestLogic::GetConfigValue<int>(AB_NEW_PUSH, 0));
}

void NotificationsManager::OnPushTokenReceived(const std::string& token) {
    (void)token;  // the attribution service takes no push token in this build
    // Only the arrival is logged, not the token.
    Corvel::EngineLog::Log("Push token received");
}
