/*
 * Switches between the base class's full JSON object and a fresh one holding identity only.
 */
#include "backend/session/FacebookUserProfile.h"

namespace Corvel::Social {

BrivoObjectPtr FacebookUserProfile::ToObject(bool full) const {
    if (full) return SocialUserProfile::ToObject(true);
    auto out = BrivoObject::Create();
    WriteIdentity(*out);
    return out;
}

}  // namespace Corvel::Social
