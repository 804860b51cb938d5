#include "backend/session/FacebookAuthProvider.h"

#include "backend/session/FacebookProvider.h"
#include "backend/session/testing/CommunicatorTestSupport.h"
#include "platform/sdk/RecordingSocialSdk.h"

#include <gtest/gtest.h>

namespace Corvel::Brivo {
namespace {

using Social::FacebookProvider;
using Testing::CommunicatorFixture;

const std::string kBindKey = "com.corvel.brivo.AuthBinded_fb";

class FacebookAuthTest : public CommunicatorFixture {
protected:
    FacebookAuthTest() { Sdk::SocialSdk::SetShared(sdk); }
    ~FacebookAuthTest() override { Sdk::SocialSdk::SetShared(nullptr); }

    void SocialLogin() { sdk->SetLoggedIn(Sdk::SocialAccessToken{"fb-1", "tok-1"}); }
    // The social provider finishes initialising with the logged-in user.
    void InitSocial() {
        sdk->SetInitialized(true);
        sdk->ScriptApi("me", Sdk::SocialApiResult{"", R"({"id":"fb-1","first_name":"Ann"})"});
        FacebookProvider::Instance()->Init(nullptr, nullptr);
        ASSERT_TRUE(FacebookProvider::InstanceInitialized());
    }
    std::shared_ptr<FacebookAuthProvider> Provider() { return BrivoAuthCommunicator::AddAuthProvider<FacebookAuthProvider>(); }
    std::size_t InitHandlers() const { return FacebookProvider::InstanceInitializationComplete.Count(); }

    std::shared_ptr<Sdk::RecordingSocialSdk> sdk = std::make_shared<Sdk::RecordingSocialSdk>(nullptr);
};

struct BindCase {
    const char* name;
    bool bound;
    bool credentials;
    bool socialLogin;
    std::string serverAnswer;  // empty: nothing is sent
    std::string result;
    bool boundAfter;
};

void PrintTo(const BindCase& c, std::ostream* os) { *os << c.name; }

class FacebookBind : public FacebookAuthTest, public ::testing::WithParamInterface<BindCase> {};

TEST_P(FacebookBind, RequestBind) {
    const BindCase& c = GetParam();
    LoginAs(1001);
    if (c.bound) world.prefs().SetInt(kBindKey, 1);
    if (!c.credentials) {
        SharedPrefs::DeleteKey(BrivoPrefs::AUTH_UID());
        SharedPrefs::DeleteKey(BrivoPrefs::AUTH_KEY());
    }
    if (c.socialLogin) SocialLogin();
    auto provider = Provider();

    std::vector<std::string> results;
    provider->RequestBind([&](const std::shared_ptr<BindProvider>& p, const std::string& code) {
        EXPECT_EQ(p, provider);
        results.push_back(code);
    });
    EXPECT_EQ(CountSent("auth.bind"), c.serverAnswer.empty() ? 0u : 1u);
    if (!c.serverAnswer.empty()) {
        EXPECT_TRUE(results.empty());
        auto data = LastData("auth.bind");
        EXPECT_EQ(data->SafeGetString("ckey"), "test-ckey");
        EXPECT_EQ(data->SafeGetString("provider"), "fb");
        EXPECT_EQ(data->SafeGetString("login"), "fb-1");
        EXPECT_EQ(data->SafeGetString("auth"), "tok-1");
        EXPECT_EQ(data->SafeGetString("loginInt"), "uid-1");
        EXPECT_EQ(data->SafeGetString("authInt"), "pw-1");
        ReplyTo("auth.bind", c.serverAnswer);
    }
    EXPECT_EQ(results, std::vector<std::string>{c.result});
    EXPECT_EQ(provider->IsBindDone(), c.boundAfter);
    EXPECT_EQ(provider->AccountExists == true, c.boundAfter && !c.bound);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FacebookBind,
    ::testing::Values(BindCase{"AlreadyBound", true, true, true, "", "ok", true},
                      BindCase{"NoDeviceCredentials", false, false, true, "", "notInitialized", false},
                      BindCase{"NoSocialLogin", false, true, false, "", "notInitialized", false},
                      BindCase{"Bound", false, true, true, "ok", "ok", true},
                      BindCase{"ServerRefuses", false, true, true, "alreadyBound", "alreadyBound", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FacebookAuthTest, TheBindLogLineLeavesOutTheSecrets) {
    LoginAs(1001);
    SocialLogin();
    Provider()->RequestBind(nullptr);
    ASSERT_EQ(CountSent("auth.bind"), 1u);
    const std::string prefix = "[FacebookAuthProvider] send user.bind ";
    ASSERT_TRUE(world.log().Contains(prefix));
    std::string line;
    for (const auto& text : world.log().Texts())
        if (text.find(prefix) != std::string::npos) line = text;
    EXPECT_NE(line.find(R"("provider":"fb","login":"fb-1")"), std::string::npos) << line;
    EXPECT_NE(line.find(R"("loginInt":"uid-1")"), std::string::npos) << line;
    EXPECT_NE(line.find(R"("ckey":"***")"), std::string::npos) << line;
    EXPECT_NE(line.find(R"("authInt":"***")"), std::string::npos) << line;
    for (const char* secret : {"tok-1", "pw-1", "test-ckey"}) EXPECT_FALSE(world.log().Contains(secret)) << secret;
}

TEST_F(FacebookAuthTest, WithoutASocialLoginTheDeviceRegistersAndTheProviderWaitsForTheSocialOne) {
    auto provider = Provider();
    EXPECT_EQ(InitHandlers(), 1u) << "subscribed at creation while unbound";
    EXPECT_EQ(provider->GetUserId(), "");
    EXPECT_FALSE(provider->CheckAuthExists(BindProvider::CheckAuthExistsCallback()));

    Start();
    Transport().Open();
    EXPECT_EQ(CountSent("auth.reset"), 0u);
    EXPECT_EQ(CountSent("auth.register"), 1u) << "\"notInitialized\" moves on to registering";
    EXPECT_EQ(InitHandlers(), 1u) << "removed before it is added again";
    EXPECT_EQ(CountSent("auth.exists"), 0u);
}

TEST_F(FacebookAuthTest, ASocialProviderReadyAfterTheLoginChecksTheAccountOnceAndBindsAMissingOne) {
    auto provider = Provider();
    LoginAs(1001);
    EXPECT_EQ(CountSent("auth.exists"), 0u);

    SocialLogin();
    InitSocial();
    EXPECT_TRUE(world.log().Contains("[FacebookAuthProvider] OnFacebookProviderInitializationComplete"));
    ASSERT_EQ(CountSent("auth.exists"), 1u);
    EXPECT_EQ(LastData("auth.exists")->SafeGetString("login"), "fb-1");
    EXPECT_EQ(LastData("auth.exists")->SafeGetValue<int>("userID", 0), 1001);
    EXPECT_EQ(InitHandlers(), 0u);

    ReplyTo("auth.exists", "noSuchAuth");
    EXPECT_EQ(provider->AccountExists, false);
    ASSERT_EQ(CountSent("auth.bind"), 1u);
    ReplyTo("auth.bind", "ok");
    EXPECT_TRUE(provider->IsBindDone());
    EXPECT_EQ(world.prefs().GetInt(kBindKey, 0), 1);

    // Completing again asks nothing more.
    FacebookProvider::InstanceInitializationComplete.Raise();
    EXPECT_EQ(CountSent("auth.exists"), 1u);
}

TEST_F(FacebookAuthTest, LoggedOutIsSubscribedOnceAndClearsTheBindFlag) {
    world.prefs().SetInt(kBindKey, 1);
    auto provider = Provider();
    auto& loggedOut = FacebookProvider::Instance()->LoggedOut;
    EXPECT_EQ(loggedOut.Count(), 1u) << "bound at creation";
    EXPECT_EQ(InitHandlers(), 0u) << "a bound provider does not wait for the social one";

    provider->SetBindDoneFlag(false, true);
    provider->SetBindDoneFlag(true, true);
    provider->SetIsBindDone(false);
    provider->SetIsBindDone(true);
    EXPECT_EQ(loggedOut.Count(), 1u);

    loggedOut.Raise();
    EXPECT_FALSE(provider->IsBindDone());
    EXPECT_EQ(world.prefs().GetInt(kBindKey, -1), 0);
}

}  // namespace
}  // namespace Corvel::Brivo
