/*
 * Builds profiles from JSON text, records or other profiles, writes them back, and loads the small
 * photo. Text goes through FromJSON to FromObject and on to Read, which throws on a bad value; the
 * callers turn that into a log line and an empty profile. The combined id is derived from the
 * network code and the id, so it must be rebuilt whenever either changes.
 */
#include "backend/session/SocialUserProfile.h"

#include "backend/record/DebugLogger.h"
#include "backend/session/SocialNetworkType.h"

#include <functional>
#include <stdexcept>

namespace Corvel::Social {

namespace {

constexpr const char* kTag = "[SocialUserProfile] ";

SocialUserProfilePtr EmptyProfile() { return std::make_shared<SocialUserProfile>("", SocialNetworkType::UNKNOWN); }

// A text field: a string, or the text of a number or a boolean; null reads as absent.
std::optional<std::string> TextAt(const BrivoObject& raw, const char* key) {
    std::optional<std::string> value;
    // A failed read means a value of the wrong kind, since Read asks only for keys that are
    // present. The exception ends the whole read, and the key name in it reaches the log.
    if (!BrivoObject::TryGetValue(raw, key, value)) throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
    return value;
}

// Reads a number or boolean. The key must be present, because the result of Find is used at once;
// Read checks ContainsKey first.
template <class T>
T ValueAt(const BrivoObject& raw, const char* key) {
    const BrivoValue* value = raw.Find(key);
    T out{};
    // A null value reads as the zero value of the type: 0 or false.
    if (value->IsNull()) return out;
    if (!value->ConvertTo(out)) throw std::invalid_argument(std::string("\"") + key + "\" cannot be converted");
    return out;
}

}  // namespace

SocialUserProfile::SocialUserProfile(std::string id, std::string networkType)
    : mID(std::move(id)), mSocialNetworkType(std::move(networkType)) {
    UpdateCombinedId();
}

void SocialUserProfile::SetId(std::string id) {
    mID = std::move(id);
    UpdateCombinedId();
}

void SocialUserProfile::SetNetworkType(std::string_view code) {
    mSocialNetworkType = SocialNetworkType::GetCorrectValue(code);
    UpdateCombinedId();
}

bool SocialUserProfile::Equals(const std::string& id, const std::string& networkType) const {
    return mID == id && mSocialNetworkType == networkType;
}

bool SocialUserProfile::Equals(const SocialUserProfile* other) const {
    return other && Equals(other->mID, other->mSocialNetworkType);
}

// Equal profiles have equal combined ids and so equal hashes. The reverse need not hold: code "A"
// with id "B1" and code "AB" with id "1" both give "AB1", which is why Equals compares the two
// parts.
std::size_t SocialUserProfile::GetHashCode() const { return std::hash<std::string>{}(mCombinedID); }

void SocialUserProfile::WriteIdentity(BrivoObject& out) const {
    out.Set("id", mID).Set("networktype", mSocialNetworkType).Set("first_name", FirstName).Set("last_name", LastName);
}

BrivoObjectPtr SocialUserProfile::ToObject(bool full) const {
    auto out = BrivoObject::Create();
    // The identity keys go in first because the JSON form has a fixed key order.
    WriteIdentity(*out);
    out->Set("photo_small", PhotoSmallURL).Set("photo_medium", PhotoMediumURL);
    if (full) out->Set("link", Link).Set("gender", Gender).Set("online", Online).Set("invitable", Invitable);
    return out;
}

std::string SocialUserProfile::ToJSONString(bool full) const { return ToObject(full)->ToJSONString(); }

SocialUserProfilePtr SocialUserProfile::Clone() const {
    // The constructor takes the network code as it stands, so a code that was never normalised is
    // copied unchanged.
    auto copy = std::make_shared<SocialUserProfile>(mID, mSocialNetworkType);
    copy->FirstName = FirstName;
    copy->LastName = LastName;
    copy->PhotoSmallURL = PhotoSmallURL;
    copy->PhotoMediumURL = PhotoMediumURL;
    copy->Link = Link;
    copy->Gender = Gender;
    copy->Online = Online;
    copy->Invitable = Invitable;
    return copy;
}

SocialUserProfilePtr SocialUserProfile::FromJSON(std::string_view text) {
    BrivoObjectPtr raw;
    try {
        raw = BrivoObject::FromJSONString(text);
    } catch (const std::exception& e) {
        DebugLogger::Log(std::string(kTag) + "Unreadable profile text, read as an empty profile: " + e.what());
        return EmptyProfile();
    }
    return FromObject(raw);
}

SocialUserProfilePtr SocialUserProfile::FromObject(const SocialUserProfilePtr& profile) {
    // Gives a separate object, so later changes to the copy do not reach the source profile.
    return profile ? profile->Clone() : EmptyProfile();
}

SocialUserProfilePtr SocialUserProfile::FromObject(const BrivoObjectPtr& raw_data) {
    if (!raw_data) return EmptyProfile();
    try {
        // One bad field discards everything read so far, so callers get a complete profile or an
        // empty one, never a half-filled one.
        return Read(*raw_data);
    } catch (const std::exception& e) {
        DebugLogger::Log(std::string(kTag) + "Unreadable profile, read as an empty profile: " + e.what());
        return EmptyProfile();
    }
}

SocialUserProfilePtr SocialUserProfile::FromObject(const BrivoValue& raw_data) {
    if (auto record = raw_data.AsRecord()) return FromObject(record);
    // Null counts as no profile and is not logged; a text or a number is.
    if (!raw_data.IsNull()) DebugLogger::Log(std::string(kTag) + "A profile must be a record, read as an empty profile");
    return EmptyProfile();
}

SocialUserProfilePtr SocialUserProfile::Read(const BrivoObject& raw) {
    auto profile = EmptyProfile();
    // The first key present decides, even if its value is null: with "id" null and "networkid" "5"
    // the id is empty.
    for (const char* key : {"id", "networkid"}) {
        if (raw.ContainsKey(key)) {
            profile->mID = TextAt(raw, key).value_or("");
            break;
        }
    }
    // The same rule for the network code, which is normalised here: "fb" under "nt" gives "FB".
    // Without any of these keys it stays "__".
    for (const char* key : {"network_type", "networktype", "nt", "netid"}) {
        if (raw.ContainsKey(key)) {
            profile->SetNetworkType(TextAt(raw, key).value_or(""));
            break;
        }
    }
    if (raw.ContainsKey("first_name")) profile->FirstName = TextAt(raw, "first_name");
    if (raw.ContainsKey("last_name")) profile->LastName = TextAt(raw, "last_name");
    if (raw.ContainsKey("photo_small")) profile->PhotoSmallURL = TextAt(raw, "photo_small");
    if (raw.ContainsKey("photo_medium")) profile->PhotoMediumURL = TextAt(raw, "photo_medium");
    if (raw.ContainsKey("link")) profile->Link = TextAt(raw, "link");
    if (raw.ContainsKey("gender")) profile->Gender = ValueAt<std::int32_t>(raw, "gender");
    if (raw.ContainsKey("online")) profile->Online = ValueAt<bool>(raw, "online");
    if (raw.ContainsKey("invitable")) profile->Invitable = ValueAt<bool>(raw, "invitable");
    // mID was set directly above, so the combined id may be out of date. A record with only "id"
    // "7" still has "__" at this point and gets "__7" here.
    profile->UpdateCombinedId();
    return profile;
}

Utils::SimpleImageLoader::Ptr SocialUserProfile::LoadPhotoSmall(PhotoCallback callback) {
    // With a picture already loaded, the callback runs before this method returns and no load is
    // started.
    if (LoadedPhotoSmall) {
        if (callback) callback(LoadedPhotoSmall);
        return nullptr;
    }
    const std::string url = PhotoSmallURL.value_or("");
    // Stops a load for a former address, whose late picture would otherwise end up in this
    // profile.
    if (mSmallPhotoLoader && mSmallPhotoLoader->Url() != url) mSmallPhotoLoader->Cancel();
    // The profile holds the loader, so a strong pointer in the callback could keep both alive in a
    // cycle. If the profile is gone when the picture arrives, its fields are skipped but the
    // caller's callback still gets the texture.
    std::weak_ptr<SocialUserProfile> weak = weak_from_this();
    auto loader = Utils::SimpleImageLoader::Load(
        url,
        [weak, callback = std::move(callback)](const Utils::TexturePtr& texture) {
            if (auto self = weak.lock()) {
                self->LoadedPhotoSmall = texture;
                self->mSmallPhotoLoader = nullptr;
            }
            if (callback) callback(texture);
        },
        true);
    // If the picture came from the cache inside Load, the callback has already run and the loader
    // is null, so the member stays empty.
    mSmallPhotoLoader = loader;
    return loader;
}

}  // namespace Corvel::Social
