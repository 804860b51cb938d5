/*
 * Keeps the player's values in step between the preferences, analytics and the server. The two
 * chest counters are reconciled by hand in SetChestCounter and GetIntValue, while the others are
 * persistent values built in Init, each with its own conflict rule. Refresh reconciles them all
 * and runs Init first for the persistent ones, so it also works before Awake. The name reaches the
 * server through a pair of static functions instead of an attribute.
 */
#include "backend/api/UserData.h"

#include "backend/api/BrivoApi.h"
#include "backend/api/UserAttributes.h"
#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RandomSource.h"

#include <algorithm>
#include <cctype>

namespace Corvel {

using Brivo::BrivoApi;
using Brivo::BrivoCommunicator;

namespace {

// The empty text counts as blank too, since all_of is true for an empty range. The unsigned char
// parameter matters: isspace is undefined for negative values, which bytes of UTF-8 text can be.
bool IsBlank(const std::optional<std::string>& text) {
    return !text || std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

void UserData::chestWinCount(int value) { SetChestCounter(CHEST_WIN_COUNT, _chestWinCount, value); }

void UserData::chestWinKeysCount(int value) { SetChestCounter(CHEST_WIN_KEYS_COUNT, _chestWinKeysCount, value); }

void UserData::SetChestCounter(const char* key, int& field, int value) {
    field = value;
    SetIntValue(key, value);
    const auto& module = BrivoApi::UserAttr();
    // The local writes above come first, so the count is kept even when this returns early.
    // Sending before the attributes arrive could replace a larger count on the server.
    if (!module || !module->UserAttributes() || !module->Initialized()) return;
    module->UserAttributes()->TrySet<Brivo::UserAttributes::Int>(key, value);
}

int UserData::ServerChestCounter(const char* key) {
    const auto& module = BrivoApi::UserAttr();
    Brivo::UserAttributes::Int value = 0;
    // A failed read leaves the value at 0, which cannot win over a positive stored count.
    if (module && module->UserAttributes()) module->UserAttributes()->TryGet(key, value);
    return value;
}

void UserData::SetIntValue(const std::string& key, int value) {
    Preferences::Current()->SetInt(key, value);
    Sdk::ProductAnalytics::Shared()->SetUserPropertyInt(key, value);
}

int UserData::GetIntValue(const std::string& key, int server_value) {
    return std::max(Preferences::Current()->GetInt(key, 0), server_value);
}

void UserData::Init() {
    // The first value created marks the whole set as done. Creating them again would invalidate
    // the references the accessors have handed out.
    if (wheelSpinsCount_) return;
    PersistentInt::PrefsKeyPrefix = "";
    auto counter = [](const char* attr) {
        auto value = std::make_unique<PersistentInt>(attr, attr, 0);
        value->ConflictResolution = PersistentInt::ResolutionMode::Max;
        return value;
    };
    wheelSpinsCount_ = counter("wheelSpinsCount");
    wheelAdSpinsCount_ = counter("wheelAdSpinsCount");
    wheelAdSpinTS_ = counter("wheelAdSpinTS");
    wheelLevelsPassed_ = counter("wheelLevelsPassed");
    offersLevelsPassed_ = counter("offersLevelsPassed");

    // Matters only while no avatar is stored.
    const int avatar = Engine::Current().Random().Range(AVATAR_ID_FIRST, AVATAR_ID_LAST + 1);
    // The upper bound of the draw is exclusive, so the + 1 above makes 5 possible.
    avatarID_ = std::make_unique<PersistentInt>("avatarID", "avatarID", avatar);
    avatarID_->ConflictResolution = PersistentInt::ResolutionMode::Local;

    _userName = std::make_unique<PersistentString>(USER_NAME, &UserData::ReadServerName, &UserData::WriteServerName,
                                                   std::optional<std::string>(""));
    _userName->ConflictResolution = PersistentString::ResolutionMode::Local;
}

void UserData::Refresh() {
    // With 9 stored and 7 on the server, 9 is kept and sent; with 3 stored, 7 is saved locally and
    // nothing is sent, because the attribute already equals it.
    chestWinCount(GetIntValue(CHEST_WIN_COUNT, ServerChestCounter(CHEST_WIN_COUNT)));
    chestWinKeysCount(GetIntValue(CHEST_WIN_KEYS_COUNT, ServerChestCounter(CHEST_WIN_KEYS_COUNT)));
    Init();
    wheelSpinsCount_->RefreshValue();
    wheelAdSpinsCount_->RefreshValue();
    wheelAdSpinTS_->RefreshValue();
    wheelLevelsPassed_->RefreshValue();
    offersLevelsPassed_->RefreshValue();
    avatarID_->RefreshValue();
    _userName->RefreshValue();
}

std::optional<std::string> UserData::ReadServerName() {
    const auto& name = BrivoCommunicator::Instance()->UserName();
    if (IsBlank(name)) return GetDefaultUserName();
    return name;
}

void UserData::WriteServerName(const std::optional<std::string>& name) {
    // The blank check must come first, as it also guards the dereference of the name below.
    if (IsBlank(name) || !BrivoApi::Action()) return;
    BrivoApi::Action()->UserSetName(*name, nullptr);
}

std::string UserData::GetDefaultUserName() {
    std::string text = DEFAULT_USER_NAME_FORMAT;
    const std::string id = std::to_string(BrivoCommunicator::Instance()->Auth()->UserID());
    // The format must contain "{0}", or find yields npos and replace throws. User id 42 gives
    // "User 42".
    return text.replace(text.find("{0}"), 3, id);
}

std::string UserData::GetUserName() {
    auto value = _userName->GetValue();
    if (value && !value->empty()) return *value;
    // The default becomes the stored name once it names a known account.
    std::string name = GetDefaultUserName();
    // While the id is unknown, "User 0" is returned but not stored; otherwise it would stick as
    // the player's name.
    if (BrivoCommunicator::Instance()->Auth()->UserID() > 0) _userName->SetValue(name);
    return name;
}

void UserData::SetUserName(const std::optional<std::string>& username) {
    if (IsBlank(username)) return;
    _userName->SetValue(username);
}

}  // namespace Corvel
