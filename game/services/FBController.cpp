/*
 * Takes the player from a stored or fresh social login to a name, a stored profile and an avatar,
 * announcing name and avatar through static events. StartUp runs first and ends in
 * FacebookInitialize, the automatic way in; FacebookLogin is the explicit one. Both go through
 * StartLogin and meet in OnFacebookInitialized on success, but differ in their failure handler.
 * The flags _isFbLoginProcessing and _isFBLoginCanceled decide whether a further attempt may
 * begin.
 */
#include "game/services/FBController.h"

#include "backend/api/BrivoApi.h"
#include "backend/api/UserData.h"
#include "backend/record/ExceptionText.h"
#include "backend/session/FacebookProvider.h"
#include "game/app/EventController.h"
#include "game/app/Server.h"
#include "game/app/TestLogic.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ImageCodec.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/SpriteDecoder.h"

#include <exception>

using Corvel::EngineLog;
using Corvel::Social::FacebookProvider;

namespace {

// Raises an event and logs what its listeners throw, so the exception does not end the login or
// avatar step that raised it. Callers spell out the reference type, because deducing it from the
// argument would give a plain value type that conflicts with the event's.
template <class... Args>
void RaiseLogged(const char* name, const Corvel::Event<Args...>& event, Args... args) {
    event.RaiseEach(
        [name](std::exception_ptr error) {
            EngineLog::Exception(std::string("[FBController] a listener of ") + name +
                                 " failed: " + Corvel::ExceptionText(error, "unknown error"));
        },
        args...);
}

// Null while the attribute module does not exist, so callers test the result before use.
std::shared_ptr<Corvel::Brivo::UserAttributes> Attributes() {
    const auto& module = Corvel::Brivo::BrivoApi::UserAttr();
    return module ? module->UserAttributes() : nullptr;
}

}  // namespace

// ---- life

void FBController::Awake() {
    if (instance_ && instance_.Get() != this) {
        Corvel::GameObject::Destroy(&gameObject());
        return;
    }
    instance_ = this;
}

void FBController::OnDestroy() {
    // A duplicate destroyed by Awake also comes through here and must not clear the first one's
    // entry.
    if (instance_.Get() == this) instance_ = nullptr;
}

void FBController::OnEnable() {
    EventController::AddListener(EventMessage::OnDataFetched, EventListener<>::Bind<&FBController::OnDataFetched>(*this),
                                 false);
}

void FBController::OnDisable() {
    EventController::RemoveListener(EventMessage::OnDataFetched, EventListener<>::Bind<&FBController::OnDataFetched>(*this));
}

void FBController::Start() { StartRoutine(StartUp()); }

bool FBController::AttributesArrived() {
    auto* server = Server::Instance();
    return server && server->AttrebutesRecieved;
}

// The saved avatar comes first, since it needs no server. The routine then waits, without a time
// limit, for the attributes.
Corvel::Routine FBController::StartUp() {
    if (auto* folder = engine().GetDataFolder(); folder && folder->Exists(AVATAR_FILE)) {
        const auto file = folder->Read(AVATAR_FILE);
        if (!file.Ok()) EngineLog::Error("[FBController] the saved avatar could not be read: " + file.error);
        // A file that does not decode is logged by the decoder and skipped.
        else if (auto avatar = Corvel::SpriteDecoder::Decode(AVATAR_SPRITE, file.bytes)) {
            // Listeners run before FaceBookAvatar is set, so they must use the sprite they are
            // given and not read the field.
            Publish(avatar);
            FaceBookAvatar = avatar;
        }
    }
    co_await Corvel::WaitUntil(&FBController::AttributesArrived);
    // Must precede FacebookInitialize, which takes an empty profile to mean that no automatic
    // login is wanted.
    if (const auto attributes = Attributes(); attributes && !attributes->facebookBlob().value_or("").empty())
        FacebookProfileData(*attributes->facebookBlob());
    FacebookInitialize();
}

// ---- profile

std::string FBController::FacebookProfileData() const {
    return FacebookProfile ? FacebookProfile->ToJSONString(true) : std::string();
}

void FBController::FacebookProfileData(const std::string& json) {
    FacebookProfile = json.empty() ? nullptr : Corvel::Social::SocialUserProfile::FromJSON(json);
}

// ---- login

void FBController::FacebookInitialize() {
    // An initialised provider, for instance from an earlier scene, is used as it is, without
    // another login.
    if (FacebookProvider::InstanceInitialized()) {
        OnFacebookInitialized();
        return;
    }
    if (_isFBLoginCanceled || _isFbLoginProcessing) return;
    auto provider = FacebookProvider::Instance();
    // Without a stored profile there is no automatic login.
    if ((!provider->Initialized() || !provider->IsLoggedIn()) && FacebookProfileData().empty()) return;
    StartLogin(&FBController::OnFacebookInitFail);
}

void FBController::FacebookLogin() {
    EngineLog::Log(std::string("[FBController] FacebookLogin, a login in progress: ") +
                   (_isFbLoginProcessing ? "true" : "false"));
    if (_isFbLoginProcessing) return;
    StartLogin(&FBController::OnFacebookLoginFailed);
}

void FBController::StartLogin(void (FBController::*onFailed)()) {
    auto provider = FacebookProvider::Instance();
    // Set before Init, because the callbacks may run inside that call; set afterwards, the flag
    // would stay true after the login had ended.
    if (!provider->IsLoggedIn()) _isFbLoginProcessing = true;
    // The controller ends with its scene, possibly before the provider answers; the callbacks then
    // do nothing.
    Corvel::Ref<FBController> self(this);
    provider->Init(
        [self] {
            if (self) self->OnFacebookInitialized();
        },
        [self, onFailed] {
            if (self) (self.Get()->*onFailed)();
        });
}

void FBController::OnFacebookInitialized() {
    // Cleared before the profile check, so that the early return also leaves the player free to
    // try again.
    _isFbLoginProcessing = false;
    FacebookProfile = FacebookProvider::Instance()->PlayerProfile();
    if (!FacebookProfile) {
        EngineLog::Error("[FBController] the social login gave no player profile");
        return;
    }
    const std::string name = FacebookProfile->FirstName.value_or("");
    Corvel::UserData::Instance()->SetUserName(name);
    RaiseLogged<const std::string&>("OnFaceBookNameRecieved", OnFaceBookNameRecieved, name);
    const std::string profile = FacebookProfileData();
    if (const auto attributes = Attributes(); attributes && profile != attributes->facebookBlob().value_or("")) {
        // Must be set before GetFacebookAvatar below, which otherwise publishes the cached picture
        // and loads no new one.
        _needUpdateData = true;
        attributes->facebookBlob(profile);
    }
    GetFacebookAvatar();
}

void FBController::OnFacebookInitFail() {
    // Blocks later automatic logins in FacebookInitialize. FacebookLogin does not look at this
    // flag, so the player can still log in by hand.
    _isFBLoginCanceled = true;
    FbLoginFailed = true;
    _isFbLoginProcessing = false;
}

void FBController::OnFacebookLoginFailed() {
    // An explicit login that failed or was cancelled may be tried again.
    _isFbLoginProcessing = false;
    EngineLog::Log("[FBController] the Facebook login did not complete");
}

// ---- avatar

void FBController::Publish(const Corvel::SpritePtr& avatar) {
    RaiseLogged<const Corvel::SpritePtr&>("OnFacebookAvatarLoaded", OnFacebookAvatarLoaded, avatar);
}

void FBController::GetFacebookAvatar() {
    // Without a cached avatar, or after the profile changed, the photo is loaded anew.
    if (FaceBookAvatar && !_needUpdateData) {
        Publish(FaceBookAvatar);
        return;
    }
    if (!FacebookProfile) return;
    Corvel::Ref<FBController> self(this);
    FacebookProfile->LoadPhotoSmall([self](const Corvel::Utils::TexturePtr& photo) {
        if (self && photo) self->OnPhotoLoaded(*photo);
    });
}

void FBController::OnPhotoLoaded(const Corvel::RgbaImage& photo) {
    auto avatar = Corvel::SpriteDecoder::FromImage(AVATAR_SPRITE, photo);
    Publish(avatar);
    FaceBookAvatar = avatar;
    const auto jpeg = Corvel::EncodeJpeg(photo, AVATAR_JPEG_QUALITY);
    auto* folder = engine().GetDataFolder();
    // The checks run in order, so an empty encoding never overwrites the saved file. A failed save
    // is only logged: the avatar stays usable for this run and is still chosen below.
    if (jpeg.empty() || !folder || folder->Write(AVATAR_FILE, jpeg) != Corvel::FileStatus::Ok)
        EngineLog::Error("[FBController] the avatar could not be saved on the device");
    Corvel::UserData::Instance()->avatarID().SetValue(0);
}

void FBController::OnDataFetched() {
    auto* logic = TestLogic::Instance();
    // Without a TestLogic instance the button is hidden.
    if (fbButton) fbButton->SetActive(logic && logic->GetFbBtState());
}
