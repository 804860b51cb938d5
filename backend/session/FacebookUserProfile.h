#pragma once
// FacebookUserProfile: a profile made by the Facebook provider. Its full JSON form is the base's;
// its short form carries only "id", "networktype", "first_name" and "last_name".

#include "backend/session/SocialUserProfile.h"

namespace Corvel::Social {

class FacebookUserProfile : public SocialUserProfile {
public:
    using SocialUserProfile::SocialUserProfile;
    BrivoObjectPtr ToObject(bool full) const override;
};

}  // namespace Corvel::Social
