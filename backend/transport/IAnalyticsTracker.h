#pragma once
// IAnalyticsTracker: the app shell's analytics back end, as the backend client sees it. The app
// shell implements it and hands it over with Analytics::SetTracker once its analytics start.
//
// Threads: TrackEvent and TrackError are called on the main thread only (the thread that called
// SetTracker). IsInitialized, CheckErrorCodeTracking, SetUserId and SetUserProperty are called on
// the reporting thread, which may be any thread; an implementation makes those four safe for that.
// Properties are string-keyed maps of values (records) that belong to the reporter: a tracker that
// keeps them past the call copies them.

#include "backend/record/BrivoObject.h"

#include <exception>
#include <string>

namespace Corvel::Brivo {

class IAnalyticsTracker {
public:
    virtual ~IAnalyticsTracker() = default;

    // Whether the tracker can take reports now.
    virtual bool IsInitialized() const = 0;
    // The backend user id as decimal text.
    virtual void SetUserId(const std::string& uid) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    // Called with the name "Brivo Event" only; the client's own event name is in "event_type".
    virtual void TrackEvent(const std::string& name, const BrivoObjectPtr& properties) = 0;
    // `properties` may be null.
    virtual void TrackError(const std::string& name, std::exception_ptr error, const BrivoObjectPtr& properties) = 0;
    // Whether a server answer's error code is to be reported.
    virtual bool CheckErrorCodeTracking(const std::string& messageType, const std::string& errorCode) = 0;
};

}  // namespace Corvel::Brivo
