#pragma once
// RecordingTracker: an analytics tracker for tests. It records every call with the thread it came
// on, answers IsInitialized from a switch (on by default) and declines the error codes it is told
// to decline. Safe from any thread.
//
//   auto tracker = std::make_shared<Corvel::Brivo::Testing::RecordingTracker>();
//   Corvel::Brivo::Analytics::SetTracker(tracker, dispatcher);
//   ...
//   ASSERT_EQ(tracker->Events().size(), 1u);
//   EXPECT_EQ(tracker->Events()[0].EventType(), "Socket Start Connection");

#include "backend/transport/IAnalyticsTracker.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Corvel::Brivo::Testing {

class RecordingTracker : public IAnalyticsTracker {
public:
    struct Event {
        std::string name;
        BrivoObjectPtr properties;  // the reporter's map, as passed
        BrivoObjectPtr snapshot;    // a copy taken during the call
        std::thread::id thread;

        std::string EventType() const { return snapshot ? snapshot->SafeGetString("event_type") : ""; }
    };
    struct Error {
        std::string name;
        std::exception_ptr error;
        BrivoObjectPtr properties;
        std::thread::id thread;
    };
    struct Call {
        std::string what;  // "SetUserId", "SetUserProperty", "CheckErrorCodeTracking"
        std::string first;
        std::string second;
        std::thread::id thread;
    };

    bool IsInitialized() const override { return initialized_.load(); }
    void SetInitialized(bool initialized) { initialized_.store(initialized); }

    void SetUserId(const std::string& uid) override { Record({"SetUserId", uid, "", std::this_thread::get_id()}); }
    void SetUserProperty(const std::string& name, const std::string& value) override {
        Record({"SetUserProperty", name, value, std::this_thread::get_id()});
    }
    void TrackEvent(const std::string& name, const BrivoObjectPtr& properties) override {
        BrivoObjectPtr snapshot = properties ? BrivoObject::CopyOf(*properties) : nullptr;
        std::lock_guard lock(mutex_);
        events_.push_back({name, properties, std::move(snapshot), std::this_thread::get_id()});
    }
    void TrackError(const std::string& name, std::exception_ptr error, const BrivoObjectPtr& properties) override {
        std::lock_guard lock(mutex_);
        errors_.push_back({name, std::move(error), properties, std::this_thread::get_id()});
    }
    bool CheckErrorCodeTracking(const std::string& messageType, const std::string& errorCode) override {
        Record({"CheckErrorCodeTracking", messageType, errorCode, std::this_thread::get_id()});
        std::lock_guard lock(mutex_);
        return declined_.count(errorCode) == 0;
    }

    void DeclineErrorCode(std::string errorCode) {
        std::lock_guard lock(mutex_);
        declined_.insert(std::move(errorCode));
    }

    std::vector<Event> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // The events whose "event_type" is `eventType`.
    std::vector<Event> EventsOfType(const std::string& eventType) const {
        std::vector<Event> out;
        for (auto& e : Events()) {
            if (e.EventType() == eventType) out.push_back(e);
        }
        return out;
    }
    std::vector<Error> Errors() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    std::vector<Call> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The values passed to SetUserId, in order.
    std::vector<std::string> UserIds() const {
        std::vector<std::string> out;
        for (auto& c : Calls()) {
            if (c.what == "SetUserId") out.push_back(c.first);
        }
        return out;
    }
    // The (name, value) pairs passed to SetUserProperty, in order.
    std::vector<std::pair<std::string, std::string>> UserProperties() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& c : Calls()) {
            if (c.what == "SetUserProperty") out.emplace_back(c.first, c.second);
        }
        return out;
    }

private:
    void Record(Call call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    std::atomic<bool> initialized_{true};
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    std::vector<Error> errors_;
    std::vector<Call> calls_;
    std::set<std::string> declined_;
};

}  // namespace Corvel::Brivo::Testing
