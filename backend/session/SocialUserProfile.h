#pragma once
// SocialUserProfile: a player's profile on a social network, with its JSON form. The app shell
// keeps the player's own in the attribute "facebookBlob"; other players' profiles arrive as that
// text and are read back with FromJSON.
//
// - Identity is the id and the network code, compared case-sensitively; the combined id is the
//   code followed by the id ("FB" and "1234" give "FB1234"). Equality and the hash ignore names.
// - Construction keeps the network code as given; SetNetworkType normalises it
//   (SocialNetworkType::GetCorrectValue).
// - JSON form (ToObject / ToJSONString), keys in this order: "id", "networktype", "first_name",
//   "last_name", "photo_small", "photo_medium" (full and short), then "link", "gender",
//   "online", "invitable" (full only). Absent texts are written as null.
// - FromJSON / FromObject never throw: text that is not a JSON object, or a value of the wrong
//   kind, gives an empty profile (id "", network "__") and a log line. Profile texts come from
//   other players and must not break whoever reads them.
// - LoadPhotoSmall loads PhotoSmallURL through SimpleImageLoader (image cache on).
// Profiles are held by shared_ptr (a photo arriving later finds its profile through it). Main
// thread only.

#include "backend/record/BrivoObject.h"
#include "backend/transport/SimpleImageLoader.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Corvel::Social {

class SocialUserProfile;
using SocialUserProfilePtr = std::shared_ptr<SocialUserProfile>;

class SocialUserProfile : public std::enable_shared_from_this<SocialUserProfile> {
public:
    using PhotoCallback = std::function<void(const Utils::TexturePtr&)>;

    SocialUserProfile() = default;
    SocialUserProfile(std::string id, std::string networkType);
    virtual ~SocialUserProfile() = default;

    const std::string& Id() const { return mID; }
    void SetId(std::string id);
    const std::string& NetworkType() const { return mSocialNetworkType; }
    void SetNetworkType(std::string_view code);
    const std::string& CombinedUserID() const { return mCombinedID; }

    bool Equals(const std::string& id, const std::string& networkType) const;
    // The other is a profile with the same id and network code.
    virtual bool Equals(const SocialUserProfile* other) const;
    virtual std::size_t GetHashCode() const;
    std::string ToString() const { return mCombinedID; }
    friend bool operator==(const SocialUserProfile& a, const SocialUserProfile& b) { return a.Equals(&b); }

    virtual BrivoObjectPtr ToObject(bool full) const;
    virtual std::string ToJSONString(bool full) const;
    // A base-type copy of the fields (loaded photos and loaders are not copied).
    SocialUserProfilePtr Clone() const;

    static SocialUserProfilePtr FromJSON(std::string_view text);
    static SocialUserProfilePtr FromObject(const SocialUserProfilePtr& profile);
    static SocialUserProfilePtr FromObject(const BrivoObjectPtr& raw_data);
    // A record or nothing; any other value gives an empty profile.
    static SocialUserProfilePtr FromObject(const BrivoValue& raw_data);

    // Loaded already: the callback at once and none. Otherwise the running load (none for a blank
    // or refused address, or when the picture came from the loader's cache inside the call).
    Utils::SimpleImageLoader::Ptr LoadPhotoSmall(PhotoCallback callback);

    std::optional<std::string> FirstName;
    std::optional<std::string> LastName;
    std::optional<std::string> PhotoSmallURL;
    std::optional<std::string> PhotoMediumURL;
    std::optional<std::string> Link;
    int Gender = 0;
    bool Online = false;
    bool Invitable = false;
    Utils::TexturePtr LoadedPhotoSmall;
    Utils::TexturePtr LoadedPhotoMedium;

protected:
    // The keys every form carries.
    void WriteIdentity(BrivoObject& out) const;
    void UpdateCombinedId() { mCombinedID = mSocialNetworkType + mID; }

    std::string mID;
    std::string mSocialNetworkType;
    BrivoObjectPtr mRawData;
    std::string mCombinedID;
    Utils::SimpleImageLoader::Ptr mSmallPhotoLoader;
    Utils::SimpleImageLoader::Ptr mMediumPhotoLoader;

private:
    static SocialUserProfilePtr Read(const BrivoObject& raw_data);
};

}  // namespace Corvel::Social

template <>
struct std::hash<Corvel::Social::SocialUserProfile> {
    std::size_t operator()(const Corvel::Social::SocialUserProfile& p) const { return p.GetHashCode(); }
};
