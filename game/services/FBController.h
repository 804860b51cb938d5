#pragma once
// FBController: the player's social profile and avatar for the player plate and the profile popup.
//
// At start it publishes the avatar saved on the device (persistent data folder,
// "FacebookAvatar.jpg"), waits for the server's attributes and reads the profile stored in
// "facebookBlob". With a stored profile it logs in again by itself (once per run: a failed
// automatic login is not retried); without one it waits for an explicit FacebookLogin. A login
// sets the player's name from the profile, stores a changed profile in "facebookBlob" and loads the
// avatar, which is saved on the device and becomes the player's chosen avatar (0).
//
// The login-in-progress flag is cleared by whichever way a login ends, so a player whose login
// failed or was cancelled can try again.
//
// Static Instance: the first one created; later ones destroy their object at creation. It lives
// and ends with its scene. Main thread only.

#include "backend/session/SocialUserProfile.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/runtime/Event.h"
#include "platform/ui/Sprite.h"

#include <string>

class FBController : public Corvel::Component {
public:
    static constexpr const char* AVATAR_FILE = "FacebookAvatar.jpg";
    static constexpr const char* AVATAR_SPRITE = "FacebookAvatar";
    static constexpr int AVATAR_JPEG_QUALITY = 90;

    static inline Corvel::Event<const Corvel::SpritePtr&> OnFacebookAvatarLoaded;
    static inline Corvel::Event<const std::string&> OnFaceBookNameRecieved;

    static FBController* Instance() { return instance_.Get(); }

    Corvel::SpritePtr FaceBookAvatar;
    Corvel::Ref<Corvel::GameObject> fbButton;
    bool FbLoginFailed = false;
    Corvel::Social::SocialUserProfilePtr FacebookProfile;

    // The profile's full JSON text ("" without a profile); an empty text clears the profile.
    std::string FacebookProfileData() const;
    void FacebookProfileData(const std::string& json);

    void FacebookLogin();
    void GetFacebookAvatar();
    void FacebookInitialize();
    void OnFacebookInitialized();
    void OnFacebookInitFail();
    void OnDataFetched();

    bool LoginProcessing() const { return _isFbLoginProcessing; }
    bool LoginCanceled() const { return _isFBLoginCanceled; }

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Corvel::Routine StartUp();  // the start routine
    // Marks a login under way (unless logged in already) and asks the provider to initialise.
    void StartLogin(void (FBController::*onFailed)());
    void OnFacebookLoginFailed();
    void OnPhotoLoaded(const Corvel::RgbaImage& photo);
    static bool AttributesArrived();
    static void Publish(const Corvel::SpritePtr& avatar);

    static inline Corvel::Ref<FBController> instance_;
    bool _isFbLoginProcessing = false;
    bool _isFBLoginCanceled = false;
    bool _needUpdateData = false;
};
