#pragma once
// RecordingRemoteConfig: the test fake of the remote-configuration service. Every call goes into
// the shared Recorder ("remoteConfig.fetch(0)"); reads (Keys, GetValue, the fetch status) are not
// recorded. Each asynchronous call answers as the test scripted it: after a delay on the fake's
// clock (a ManualClock in tests, moved by the test), on a worker thread of the fake, with the
// scripted outcome. Unscripted calls answer at once with success: the check with Available, the
// fetch with no values.
//
//   auto remote = std::make_shared<RecordingRemoteConfig>(recorder, world.clock_ptr);
//   remote->ScriptCheck(DependencyStatus::Available, 100ms);
//   remote->ScriptFetch(FetchOutcome::Success, {{"abLeaderboard", "true"}}, 500ms);
//   RemoteConfig::SetShared(remote);
//
// Answers() counts the completions that have returned and AnswersDue() those whose delay has
// passed but which have not returned yet, so a test can let the workers catch up with the clock. Stop() (also run by the destructor) drops the answers not yet given and
// joins the fake's threads; an answer blocked in a hand-over to the main thread must be released
// first (Dispatcher::Shutdown).

#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/Recorder.h"
#include "platform/sdk/RemoteConfigValues.h"
#include "platform/sdk/ServiceThreads.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <set>

namespace Corvel::Sdk {

class RecordingRemoteConfig : public RemoteConfig {
public:
    static constexpr const char* DEFAULT_SERVICE = "remoteConfig";
    // A delay after which an answer never comes.
    static constexpr Clock::Duration NEVER = Clock::Duration::max();

    enum class FetchOutcome {
        Success,  // the fetch completes and its values wait for activation
        Failure,  // the fetch completes with the status Failure
        Faulted,  // the fetch task itself does not complete (completed = false)
    };

    explicit RecordingRemoteConfig(std::shared_ptr<Recorder> recorder, std::shared_ptr<Clock> clock = nullptr,
                                   std::string service = DEFAULT_SERVICE);
    ~RecordingRemoteConfig() override;

    // Scripts the next unanswered call of each kind, in order.
    void ScriptCheck(DependencyStatus status, Clock::Duration delay = {});
    void ScriptSetDefaults(Clock::Duration delay);
    void ScriptFetch(FetchOutcome outcome, RemoteConfigValues::Values values = {}, Clock::Duration delay = {});
    // Raises MessageReceived on a worker thread of the fake.
    void SendMessage(RemoteMessage message);

    void CheckAndFixDependencies(CheckDone done) override;
    void SetDefaults(const std::map<std::string, std::string>& defaults, Done done) override;
    void Fetch(std::chrono::milliseconds cacheExpiration, TaskDone done) override;
    LastFetchStatus GetLastFetchStatus() const override;
    void Activate(TaskDone done) override;
    std::vector<std::string> Keys() const override;
    std::string GetValue(const std::string& key) const override;

    void SetUserId(const std::string& userId) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) override;

    const std::string& Service() const { return service_; }
    Recorder& GetRecorder() const { return *recorder_; }
    // Every call of this fake as Text(), in order.
    std::vector<std::string> CallTexts() const;
    // The defaults last handed over.
    std::map<std::string, std::string> Defaults() const;
    int Answers() const { return answers_.load(); }
    int AnswersDue() const;
    void Stop();

private:
    struct FetchStep {
        FetchOutcome outcome;
        RemoteConfigValues::Values values;
        Clock::Duration delay;
    };
    void Answer(Clock::Duration delay, std::function<void()> fn);

    std::shared_ptr<Recorder> recorder_;
    std::string service_;
    RemoteConfigValues values_;
    mutable std::mutex mutex_;
    std::deque<std::pair<DependencyStatus, Clock::Duration>> checks_;
    std::deque<Clock::Duration> defaultsSteps_;
    std::deque<FetchStep> fetches_;
    std::map<std::string, std::string> defaults_;
    std::atomic<int> answers_{0};
    std::shared_ptr<Clock> clock_;
    std::multiset<Clock::TimePoint> pending_;  // due times of the answers not yet returned
    ServiceThreads threads_;
};

}  // namespace Corvel::Sdk
