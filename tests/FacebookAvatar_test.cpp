// The social glue's avatar end to end: the player's picture downloaded from a loopback picture
// host after a social login, published, saved on the device and chosen as the player's avatar.

#include "backend/api/BrivoApi.h"
#include "backend/api/UserData.h"
#include "backend/api/testing/ApiTestSupport.h"
#include "game/services/FBController.h"
#include "platform/engine/ImageCodec.h"
#include "platform/engine/World.h"
#include "platform/sdk/RecordingSocialSdk.h"
#include "tests/peers/HttpHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Corvel {
namespace {

using Brivo::BrivoApi;

// The recording SDK becomes the shared one before BrivoApi starts. It is taken away again after
// the API and the communicator are torn down, so it stays in place for as long as they run.
class FacebookAvatarTest : public ::testing::Test {
protected:
    FacebookAvatarTest() {
        EngineLog::SetEcho(false);
        Sdk::SocialSdk::SetShared(sdk_);
        BrivoApi::Initialize();
    }
    ~FacebookAvatarTest() override {
        BrivoApi::Dispose();
        Brivo::BrivoCommunicator::DestroyInstance();
        Sdk::SocialSdk::SetShared(nullptr);
    }

    // Runs frames of no length until pred holds; the download itself takes real time.
    bool WaitFor(const std::function<bool()>& pred) {
        // A deadline of 20 seconds on the steady clock turns a download that never arrives into a
        // false result instead of an endless loop.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            world_.RunFrame(Seconds(0));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    World world_;
    Corvel::Test::HttpHost host_;
    Brivo::Testing::RecordingSender sender_;
    std::shared_ptr<Sdk::RecordingSocialSdk> sdk_ = std::make_shared<Sdk::RecordingSocialSdk>(std::make_shared<Sdk::Recorder>());
};

TEST_F(FacebookAvatarTest, ALoggedInPlayersPictureBecomesTheSavedAndChosenAvatar) {
    // The 12 by 10 pixels take 480 bytes at four per pixel. The sides differ, so the later width
    // check of 12 cannot pass on a height.
    RgbaImage picture{12, 10, std::vector<std::uint8_t>(12 * 10 * 4, 90)};
    const auto jpeg = EncodeJpeg(picture, 90);
    host_.SetFile("/avatar.jpg", std::string(jpeg.begin(), jpeg.end()), "image/jpeg");
    sdk_->ScriptLogin({}, Sdk::SocialAccessToken{"fb-7", "token-7"});
    // The profile reply carries the picture address under picture.data.url. It is put together at
    // run time because the address comes from the loopback host.
    sdk_->ScriptApi("me", {"", R"({"id":"fb-7","first_name":"Ann","picture":{"data":{"url":")" +
                                   host_.Url("/avatar.jpg") + R"("}}})"});
    // Starting from 3 makes the later check for 0 prove that the login changed the choice.
    UserData::Instance()->avatarID().SetValue(3);

    std::vector<SpritePtr> avatars;
    auto& listener = world_.engine().CreateObject("Plate");
    FBController::OnFacebookAvatarLoaded.Add(
        Event<const SpritePtr&>::Make(&listener, nullptr, [&](const SpritePtr& avatar) { avatars.push_back(avatar); }));
    auto& controller = world_.engine().CreateObject("FB").AddComponent<FBController>();
    world_.RunFrame();

    controller.FacebookLogin();
    ASSERT_TRUE(WaitFor([&] { return !avatars.empty(); }));
    EXPECT_EQ(avatars[0]->width, 12);
    // This compares pointers: the controller must hold the very sprite it published, not an equal
    // copy.
    EXPECT_EQ(controller.FaceBookAvatar, avatars[0]);
    EXPECT_EQ(UserData::Instance()->avatarID().GetValue(false), 0);
    const auto saved = world_.data().Read(FBController::AVATAR_FILE);
    ASSERT_TRUE(saved.Ok());
    EXPECT_EQ(SniffImageFormat(saved.bytes), ImageFormat::Jpeg);
    // The event is static and outlives the test, while the handler refers to the local vector, so
    // the handler is removed here.
    FBController::OnFacebookAvatarLoaded.RemoveOwner(&listener);
}

}  // namespace
}  // namespace Corvel
