/*
 * Runs the controller through start, automatic login and explicit login against a scripted social
 * SDK and a recording server sender. StartController brings it up to its wait for the server, and
 * AttributesArrive releases that wait with a chosen stored profile. Login results are scripted
 * before the step that triggers them. The tests then compare login attempts, profile writes and
 * the avatars and names announced through the static events.
 */
#include "game/services/FBController.h"

#include "backend/api/BrivoApi.h"
#include "backend/api/testing/ApiTestSupport.h"
#include "game/app/Server.h"
#include "platform/engine/ImageCodec.h"
#include "platform/engine/World.h"
#include "platform/sdk/RecordingSocialSdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Corvel {
namespace {

using Brivo::BrivoApi;

const char* PROFILE_REPLY = R"({"id":"fb-7","first_name":"Ann"})";

// The controller's events are static and outlive a test, while the listeners here capture the
// fixture. The destructor therefore removes them by owner, while world_ and the owner object still
// exist.
class FBControllerTest : public ::testing::Test {
protected:
    FBControllerTest() {
        EngineLog::SetEcho(false);
        Sdk::SocialSdk::SetShared(sdk_);
        BrivoApi::Initialize();
        owner_ = &world_.engine().CreateObject("Listener");
        FBController::OnFacebookAvatarLoaded.Add(Event<const SpritePtr&>::Make(
            owner_, nullptr, [this](const SpritePtr& avatar) { avatars_.push_back(avatar); }));
        FBController::OnFaceBookNameRecieved.Add(
            Event<const std::string&>::Make(owner_, nullptr, [this](const std::string& name) { names_.push_back(name); }));
    }
    ~FBControllerTest() override {
        FBController::OnFacebookAvatarLoaded.RemoveOwner(owner_);
        FBController::OnFaceBookNameRecieved.RemoveOwner(owner_);
        BrivoApi::Dispose();
        Brivo::BrivoCommunicator::DestroyInstance();
        Sdk::SocialSdk::SetShared(nullptr);
    }

    FBController& StartController() {
        auto& controller = world_.engine().CreateObject("FB").AddComponent<FBController>();
        // Enough frames for the start routine to publish a saved avatar and reach its wait for the
        // attributes.
        world_.RunFrames(2);
        return controller;
    }
    // The server's attributes arrive, holding `blob` as the stored profile.
    void AttributesArrive(const std::string& blob) {
        // The profile is in place before the flag goes up, because the start routine reads it as
        // soon as it sees the flag.
        BrivoApi::UserAttr()->UserAttributes()->SetFacebookBlob(blob);
        Server::Instance()->UserData = BrivoApi::UserAttr()->UserAttributes();
        Server::Instance()->AttrebutesRecieved = true;
        world_.RunFrames(2);
    }
    std::size_t Logins() const { return sdk_->GetRecorder().Texts("social", "logInWithReadPermissions").size(); }
    std::size_t BlobWrites() const { return sender_.Count("attr.set"); }

    World world_;
    Brivo::Testing::RecordingSender sender_;
    std::shared_ptr<Sdk::RecordingSocialSdk> sdk_ = std::make_shared<Sdk::RecordingSocialSdk>(std::make_shared<Sdk::Recorder>());
    GameObject* owner_ = nullptr;
    std::vector<SpritePtr> avatars_;
    std::vector<std::string> names_;
};

TEST_F(FBControllerTest, TheSavedAvatarIsPublishedAtStartAndNoLoginHappensWithoutAStoredProfile) {
    // Four bytes per pixel: 8 * 6 * 4 = 192.
    RgbaImage picture{8, 6, std::vector<std::uint8_t>(8 * 6 * 4, 200)};
    ASSERT_EQ(world_.data().Write(FBController::AVATAR_FILE, EncodeJpeg(picture, 90)), FileStatus::Ok);
    FBController& controller = StartController();
    ASSERT_EQ(avatars_.size(), 1u);
    EXPECT_EQ(avatars_[0]->width, 8);
    // The very sprite that was announced is kept, not a second decoding.
    EXPECT_EQ(controller.FaceBookAvatar, avatars_[0]);

    AttributesArrive("");
    EXPECT_EQ(Logins(), 0u);
    EXPECT_FALSE(controller.LoginProcessing());
}

TEST_F(FBControllerTest, AnUnreadableSavedAvatarIsSkipped) {
    ASSERT_EQ(world_.data().WriteText(FBController::AVATAR_FILE, "not a picture"), FileStatus::Ok);
    FBController& controller = StartController();
    EXPECT_TRUE(avatars_.empty());
    EXPECT_EQ(controller.FaceBookAvatar, nullptr);
}

TEST_F(FBControllerTest, AFailedAutomaticLoginClearsTheProgressFlagAndIsNotRetried) {
    // Scripted before the attributes arrive, since the stored profile then starts the login with
    // no further call.
    sdk_->ScriptLogin({"denied", false}, std::nullopt);
    FBController& controller = StartController();
    AttributesArrive(R"({"id":"fb-7","networktype":"FB","first_name":"Ann"})");
    EXPECT_EQ(Logins(), 1u);
    EXPECT_FALSE(controller.LoginProcessing());
    EXPECT_TRUE(controller.LoginCanceled());
    EXPECT_TRUE(controller.FbLoginFailed);
    // A direct second call is refused as well, so the count of logins stays at 1.
    controller.FacebookInitialize();
    EXPECT_EQ(Logins(), 1u);
}

TEST_F(FBControllerTest, AnExplicitLoginEndsItsProgressEitherWaySoThePlayerCanTryAgain) {
    FBController& controller = StartController();
    AttributesArrive("");

    // An empty error text with the second value true stands for a cancelled login.
    sdk_->ScriptLogin({"", true}, std::nullopt);  // cancelled
    controller.FacebookLogin();
    EXPECT_EQ(Logins(), 1u);
    EXPECT_FALSE(controller.LoginProcessing());

    sdk_->ScriptLogin({}, Sdk::SocialAccessToken{"fb-7", "token-7"});
    sdk_->ScriptApi("me", {"", PROFILE_REPLY});
    controller.FacebookLogin();
    // The cancelled attempt counts too, so this second one proves that the first did not block it.
    EXPECT_EQ(Logins(), 2u);
    EXPECT_FALSE(controller.LoginProcessing());
    EXPECT_EQ(names_, std::vector<std::string>{"Ann"});
    ASSERT_NE(controller.FacebookProfile, nullptr);
    EXPECT_EQ(BlobWrites(), 1u) << "the new profile is stored once";
    // The server holds exactly the text the controller produces, which is what makes the later
    // comparison for changes work.
    EXPECT_EQ(BrivoApi::UserAttr()->UserAttributes()->facebookBlob(), controller.FacebookProfileData());
}

TEST_F(FBControllerTest, AProfileEqualToTheStoredOneIsNotWrittenAgain) {
    sdk_->ScriptLogin({}, Sdk::SocialAccessToken{"fb-7", "token-7"});
    sdk_->ScriptApi("me", {"", PROFILE_REPLY});
    FBController& controller = StartController();
    AttributesArrive("");
    controller.FacebookLogin();
    const std::string stored = controller.FacebookProfileData();
    ASSERT_FALSE(stored.empty());
    const std::size_t writes = BlobWrites();

    // Another start finds the provider initialised and the same profile on the server.
    GameObject::Destroy(&controller.gameObject());
    // Lets the destruction finish. While the old controller is still registered, a new one would
    // destroy itself in Awake.
    world_.RunFrame();
    // The attributes are there before the second controller starts, so its wait ends at once.
    AttributesArrive(stored);
    StartController();
    EXPECT_EQ(BlobWrites(), writes);
    // One name from the explicit login and one from the second start, which took the profile from
    // the initialised provider.
    EXPECT_EQ(names_.size(), 2u);
}

}  // namespace
}  // namespace Corvel
