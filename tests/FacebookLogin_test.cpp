// The Facebook login end to end: the communicator with the Facebook login provider over the
// recording social SDK, against the fake game server on a loopback port.

#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/FacebookAuthProvider.h"
#include "backend/session/FacebookProvider.h"
#include "platform/sdk/RecordingSocialSdk.h"
#include "tests/EndToEndSupport.h"

#include <gtest/gtest.h>

namespace Corvel::Brivo {
namespace {

using Social::FacebookProvider;

// The test reads the bound flag under this key: 1 once the social login is bound, with 0 as the
// default when nothing is stored.
const std::string kBindKey = "com.corvel.brivo.AuthBinded_fb";

// The SDK member is initialised before the constructor body shares it. On the way out the
// communicator is ended first, so it does not outlive the shared SDK it works with.
class FacebookLoginTest : public Testing::EndToEndTest {
protected:
    FacebookLoginTest() { Sdk::SocialSdk::SetShared(sdk); }
    ~FacebookLoginTest() override {
        EndCommunicator();
        Sdk::SocialSdk::SetShared(nullptr);
    }

    // Puts the SDK straight into the logged-in state, with no login call. The same id goes into
    // the token and the scripted profile, so the two agree: for "fb-42" the "me" request answers
    // with id "fb-42" and first name Ann.
    void SocialLoginAs(const std::string& id, const std::string& token) {
        sdk->SetInitialized(true);
        sdk->SetLoggedIn(Sdk::SocialAccessToken{id, token});
        sdk->ScriptApi("me", Sdk::SocialApiResult{"", R"({"id":")" + id + R"(","first_name":"Ann"})"});
    }
    std::shared_ptr<BrivoCommunicator> StartLoggedIn() {
        auto comm = BrivoCommunicator::Instance();
        bool handled = false;
        // The handler is added before the communicator starts, so the login reply cannot slip by
        // unseen. A reply with a code other than "ok" leaves the flag false.
        comm->MessageReceived.Add(BrivoCommunicator::MessageReceivedEvent::Make(
            this, nullptr, [&handled](const std::string& type, const std::string& code, const BrivoObjectPtr&, int) {
                if (type == "user.login" && code == "ok") handled = true;
            }));
        comm->StartCommunicator(true, Dispatcher::Main());
        EXPECT_TRUE(WaitFor([&] { return handled && comm->LoggedIn(); }));
        // The handler writes to a local variable of this function, so it has to go before the
        // function returns.
        comm->MessageReceived.RemoveOwner(this);
        return comm;
    }

    std::shared_ptr<Sdk::RecordingSocialSdk> sdk = std::make_shared<Sdk::RecordingSocialSdk>(nullptr);
};

TEST_F(FacebookLoginTest, ASocialLoginLogsInThroughResetAndKeepsTheAccountEncrypted) {
    // This account exists on the server but is not stored on the device, so the social login is
    // the one way to reach it.
    const Peers::Account account = server_.CreateAccount("Ann");
    server_.BindSocialLogin("fb", "fb-42", "token-42", account.id);
    SocialLoginAs("fb-42", "token-42");
    auto provider = BrivoAuthCommunicator::AddAuthProvider<FacebookAuthProvider>();

    auto comm = StartLoggedIn();
    auto reset = server_.LastOfType("auth.reset");
    ASSERT_TRUE(reset && reset->Data());
    EXPECT_EQ(reset->Data()->StringAt("provider"), "fb");
    EXPECT_EQ(reset->Data()->StringAt("login"), "fb-42");
    EXPECT_EQ(reset->Data()->StringAt("auth"), "token-42");
    // The login takes two steps: the reset hands out the account's device credentials, and the
    // user.login that follows uses that uid rather than the social id.
    EXPECT_EQ(server_.LastOfType("user.login")->Data()->StringAt("login"), account.uid);
    EXPECT_EQ(server_.ReceivedOfType("auth.register").size(), 0u);
    EXPECT_EQ(comm->Auth()->UserID(), account.id);

    // The device credentials, kept encrypted under their usual keys.
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_UID()), account.uid);
    // SharedPrefs gives back the plain value, while world_.prefs() shows what is really stored.
    // The checks below need the key to exist and the plain text not to occur in it.
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_KEY()), account.password);
    EXPECT_TRUE(world_.prefs().HasKey(BrivoPrefs::AUTH_KEY()));
    EXPECT_EQ(world_.prefs().GetString(BrivoPrefs::AUTH_KEY()).find(account.password), std::string::npos);
    EXPECT_EQ(world_.prefs().GetString(BrivoPrefs::AUTH_UID()).find(account.uid), std::string::npos);
    EXPECT_TRUE(provider->IsBindDone());
    EXPECT_EQ(world_.prefs().GetInt(kBindKey, 0), 1);
    for (const std::string& secret : {account.password, std::string("token-42")})
        EXPECT_FALSE(world_.log().Contains(secret)) << secret;

    // The next run logs in with the stored device credentials.
    BrivoCommunicator::DestroyInstance();
    StartLoggedIn();
    // The counts cover both runs: still one reset, from the first run, but two logins. A second
    // reset would mean that the stored credentials were passed over.
    EXPECT_EQ(server_.ReceivedOfType("auth.reset").size(), 1u);
    EXPECT_EQ(server_.ReceivedOfType("user.login").size(), 2u);
}

TEST_F(FacebookLoginTest, ASocialLoginTheServerDoesNotKnowIsBoundToTheDeviceAccount) {
    const Peers::Account account = StoreAccount("Ann");
    auto provider = BrivoAuthCommunicator::AddAuthProvider<FacebookAuthProvider>();
    StartLoggedIn();
    EXPECT_EQ(server_.ReceivedOfType("auth.exists").size(), 0u) << "nothing to ask with yet";

    SocialLoginAs("fb-7", "token-7");
    // The communicator was already logged in when the social login appeared, so this Init is what
    // brings it to the provider's notice. The provider then asks with auth.exists and, as the
    // server knows no such login, sends auth.bind.
    FacebookProvider::Instance()->Init(nullptr, nullptr);
    ASSERT_TRUE(WaitFor([&] { return provider->IsBindDone(); }));
    ASSERT_EQ(server_.ReceivedOfType("auth.exists").size(), 1u);
    auto bind = server_.LastOfType("auth.bind");
    ASSERT_TRUE(bind && bind->Data());
    EXPECT_EQ(bind->Data()->StringAt("provider"), "fb");
    EXPECT_EQ(bind->Data()->StringAt("login"), "fb-7");
    EXPECT_EQ(bind->Data()->StringAt("auth"), "token-7");
    // The bind request carries two pairs of credentials: login and auth for the social account,
    // loginInt and authInt for the device account it is to be tied to.
    EXPECT_EQ(bind->Data()->StringAt("loginInt"), account.uid);
    EXPECT_EQ(bind->Data()->StringAt("authInt"), account.password);
    EXPECT_EQ(provider->AccountExists, true);
    EXPECT_EQ(world_.prefs().GetInt(kBindKey, 0), 1);

    // The bind log line names the fields but leaves out the values of the secrets.
    EXPECT_TRUE(world_.log().Contains("[FacebookAuthProvider] send user.bind "));
    for (const std::string& secret :
         {account.password, std::string("token-7"), std::string(Peers::GameServerCore::DEFAULT_CLIENT_KEY)})
        EXPECT_FALSE(world_.log().Contains(secret)) << secret;

    // The server now knows the social login: a fresh device logs in through it.
    SharedPrefs::DeleteKey(BrivoPrefs::AUTH_UID());
    SharedPrefs::DeleteKey(BrivoPrefs::AUTH_KEY());
    // With both stored credentials deleted and the communicator destroyed, the next start has just
    // the social login to go by. Reaching the same account id without a register request shows
    // that the binding was kept on the server.
    BrivoCommunicator::DestroyInstance();
    auto comm = StartLoggedIn();
    EXPECT_EQ(comm->Auth()->UserID(), account.id);
    EXPECT_EQ(server_.ReceivedOfType("auth.register").size(), 0u);
}

TEST_F(FacebookLoginTest, ASocialLoginOfAnotherAccountRaisesACollisionWithItsName) {
    StoreAccount("Ann");
    // Ann is the device's account, while fb-9 already belongs to Bob, so binding it to Ann would
    // take it from him.
    const Peers::Account other = server_.CreateAccount("Bob");
    server_.BindSocialLogin("fb", "fb-9", "token-9", other.id);
    auto provider = BrivoAuthCommunicator::AddAuthProvider<FacebookAuthProvider>();
    auto comm = StartLoggedIn();
    std::vector<std::string> collisions;
    comm->Auth()->AccountBindingCollision.Add(
        Event<const std::shared_ptr<BindProvider>&, const std::string&>::Make(
            this, nullptr, [&](const std::shared_ptr<BindProvider>& p, const std::string& name) {
                EXPECT_EQ(p, provider);
                collisions.push_back(name);
            }));

    SocialLoginAs("fb-9", "token-9");
    FacebookProvider::Instance()->Init(nullptr, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !collisions.empty(); }));
    // Comparing the whole list checks two things: the collision was raised once, and it names Bob,
    // who owns the social login, not Ann.
    EXPECT_EQ(collisions, std::vector<std::string>{"Bob"});
    EXPECT_EQ(provider->AccountExists, true);
    EXPECT_FALSE(provider->IsBindDone());
    // The bind count is read after settling, so that a bind request sent late would still be
    // counted.
    Settle();
    EXPECT_EQ(server_.ReceivedOfType("auth.bind").size(), 0u);
}

}  // namespace
}  // namespace Corvel::Brivo
