#include "platform/sdk/RecordingRemoteConfig.h"

namespace Corvel::Sdk {

namespace {

template <class T>
std::optional<T> TakeFront(std::deque<T>& queue) {
    if (queue.empty()) return std::nullopt;
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

}  // namespace

RecordingRemoteConfig::RecordingRemoteConfig(std::shared_ptr<Recorder> recorder, std::shared_ptr<Clock> clock,
                                             std::string service)
    : recorder_(recorder ? std::move(recorder) : std::make_shared<Recorder>()),
      service_(std::move(service)),
      clock_(clock ? std::move(clock) : Clock::Default()),
      threads_(clock_) {}

RecordingRemoteConfig::~RecordingRemoteConfig() { Stop(); }

void RecordingRemoteConfig::Stop() { threads_.Stop(); }

void RecordingRemoteConfig::ScriptCheck(DependencyStatus status, Clock::Duration delay) {
    std::lock_guard lock(mutex_);
    checks_.emplace_back(status, delay);
}

void RecordingRemoteConfig::ScriptSetDefaults(Clock::Duration delay) {
    std::lock_guard lock(mutex_);
    defaultsSteps_.push_back(delay);
}

void RecordingRemoteConfig::ScriptFetch(FetchOutcome outcome, RemoteConfigValues::Values values, Clock::Duration delay) {
    std::lock_guard lock(mutex_);
    fetches_.push_back({outcome, std::move(values), delay});
}

void RecordingRemoteConfig::Answer(Clock::Duration delay, std::function<void()> fn) {
    if (delay == NEVER) return;
    const auto due = clock_->Now() + delay;
    {
        std::lock_guard lock(mutex_);
        pending_.insert(due);
    }
    threads_.At(due, [this, due, fn = std::move(fn)] {
        fn();
        {
            std::lock_guard lock(mutex_);
            pending_.erase(pending_.find(due));
        }
        ++answers_;
    });
}

int RecordingRemoteConfig::AnswersDue() const {
    const auto now = clock_->Now();
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::distance(pending_.begin(), pending_.upper_bound(now)));
}

void RecordingRemoteConfig::SendMessage(RemoteMessage message) {
    recorder_->Record(service_, "sendMessage", {RecordedValue::Text(message.Text())});
    Answer({}, [this, message = std::move(message)] { MessageReceived.Raise(message); });
}

void RecordingRemoteConfig::CheckAndFixDependencies(CheckDone done) {
    recorder_->Record(service_, "checkAndFixDependencies");
    std::pair<DependencyStatus, Clock::Duration> step{DependencyStatus::Available, {}};
    {
        std::lock_guard lock(mutex_);
        if (auto next = TakeFront(checks_)) step = *next;
    }
    Answer(step.second, [done = std::move(done), status = step.first] { done(status); });
}

void RecordingRemoteConfig::SetDefaults(const std::map<std::string, std::string>& defaults, Done done) {
    recorder_->Record(service_, "setDefaults", {RemoteConfigText::Defaults(defaults)});
    Clock::Duration delay{};
    {
        std::lock_guard lock(mutex_);
        defaults_ = defaults;
        if (auto next = TakeFront(defaultsSteps_)) delay = *next;
    }
    values_.SetDefaults(defaults);
    Answer(delay, std::move(done));
}

void RecordingRemoteConfig::Fetch(std::chrono::milliseconds cacheExpiration, TaskDone done) {
    recorder_->Record(service_, "fetch", {RecordedValue::Int(cacheExpiration.count())});
    FetchStep step{FetchOutcome::Success, {}, {}};
    {
        std::lock_guard lock(mutex_);
        if (auto next = TakeFront(fetches_)) step = std::move(*next);
    }
    values_.FetchStarted();
    Answer(step.delay, [this, done = std::move(done), outcome = step.outcome, values = std::move(step.values)] {
        switch (outcome) {
            case FetchOutcome::Success: values_.FetchSucceeded(values); break;
            case FetchOutcome::Failure: values_.FetchFailed(); break;
            case FetchOutcome::Faulted: values_.FetchFailed(); break;
        }
        done(outcome != FetchOutcome::Faulted);
    });
}

LastFetchStatus RecordingRemoteConfig::GetLastFetchStatus() const { return values_.Status(); }

void RecordingRemoteConfig::Activate(TaskDone done) {
    recorder_->Record(service_, "activate");
    Answer({}, [this, done = std::move(done)] {
        values_.Activate();
        done(true);
    });
}

std::vector<std::string> RecordingRemoteConfig::Keys() const { return values_.Keys(); }

std::string RecordingRemoteConfig::GetValue(const std::string& key) const { return values_.Value(key); }

void RecordingRemoteConfig::SetUserId(const std::string& userId) {
    recorder_->Record(service_, "setUserId", {RecordedValue::Text(userId)});
}

void RecordingRemoteConfig::SetUserProperty(const std::string& name, const std::string& value) {
    recorder_->Record(service_, "setUserProperty", {name, RecordedValue::Text(value)});
}

void RecordingRemoteConfig::LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) {
    std::vector<std::string> args{name};
    if (!parameters.empty()) args.push_back(RemoteConfigText::Parameters(parameters));
    recorder_->Record(service_, "logEvent", std::move(args));
}

std::vector<std::string> RecordingRemoteConfig::CallTexts() const { return recorder_->Texts(service_); }

std::map<std::string, std::string> RecordingRemoteConfig::Defaults() const {
    std::lock_guard lock(mutex_);
    return defaults_;
}

}  // namespace Corvel::Sdk
