/*
 * Fills the profile cache shared by all providers and raises the two initialization events so that
 * a throwing handler is logged and not passed on.
 */
#include "backend/session/SocialProvider.h"

#include "backend/record/DebugLogger.h"
#include "backend/record/ExceptionText.h"

namespace Corvel::Social {

void SocialProvider::AddProfileToCache(const SocialUserProfilePtr& profile) {
    if (!profile || profile->Id().empty() || profile->FirstName.value_or("").empty()) return;
    // A later profile with the same combined id replaces the earlier one. The key is taken now, so
    // changing the profile's id afterwards does not move its entry.
    mProfilesCache[profile->CombinedUserID()] = profile;
}

void SocialProvider::RaiseLogged(const char* name, const Event<>& event) {
    event.RaiseEach([name](std::exception_ptr error) {
        DebugLogger::Log(std::string("[SocialProvider] Error in a handler of ") + name + ": " +
                         ExceptionText(error, "unknown error"));
    });
}

void SocialProvider::DispatchEventInitializationComplete() { RaiseLogged("InitializationComplete", InitializationComplete); }

void SocialProvider::DispatchEventInitializationFailed() { RaiseLogged("InitializationFailed", InitializationFailed); }

}  // namespace Corvel::Social
