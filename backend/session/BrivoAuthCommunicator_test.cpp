/*
 * Drives the authorization flow from the client side: a test stores credentials or lists a
 * provider, starts the communicator, opens the transport, then answers sent requests by message
 * type. What is checked afterwards is the next request, the stored preferences, the raised events
 * and the log. Listed providers and the rebind flag are reached through static calls, while the
 * cached user id belongs to the instance, so some tests destroy the communicator midway to get a
 * fresh one. Listeners have to be added before Start to hear the first answers.
 */
#include "backend/session/BrivoAuthCommunicator.h"

#include "backend/session/DefaultAuthProvider.h"
#include "backend/session/testing/CommunicatorTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Corvel::Brivo {
namespace {

using Testing::Answers;
using Testing::CommunicatorFixture;

// A social provider as the app shell would write one: logs in through "auth.reset" when it has a
// token, else answers "notInitialized".
class TestSocialProvider : public BindProvider {
public:
    std::string ProviderId() const override { return "tp"; }
    // With an empty token the attempt ends here and no request leaves. Otherwise the outcome
    // arrives later through OnAuthLoginResponse.
    void RequestAuth(AuthResultCallback callback, bool reset_auth) override {
        mAuthResultCallback = std::move(callback);
        if (token.empty()) {
            InvokeAuthFailCallback(NOT_INITIALIZED);
            return;
        }
        RequestLogin("tp", socialId, token, reset_auth);
    }
    void RequestBind(BindResultCallback callback) override {
        // Counted before the base class runs, so a bind that the base answers at once, because it
        // is already done, counts too.
        ++binds;
        BindProvider::RequestBind(std::move(callback));
    }
    std::string GetUserId() const override { return socialId; }
    int bindDoneCalls = 0;
    int binds = 0;
    std::string socialId = "social-1";
    // Empty by default, so a provider that a test adds without setting a token declines and the
    // flow moves on.
    std::string token;

protected:
    // The base class handles the answer first. An "ok" answer without an id reports user id 0,
    // which the communicator treats as a failed authorization.
    void OnAuthLoginResponse(const std::string& error_code, const BrivoObjectPtr& data) override {
        BindProvider::OnAuthLoginResponse(error_code, data);
        if (error_code == "ok")
            InvokeAuthSuccessCallback(data->SafeGetValue<int>("id", 0));
        else
            InvokeAuthFailCallback(error_code);
    }
    void OnBindDone() override { ++bindDoneCalls; }
};

class AuthTest : public CommunicatorFixture {
protected:
    // Values of ConnectionFailed in the order they came: true means a restore attempt follows,
    // false means the communicator has given up.
    std::vector<bool> failures;
    std::vector<std::pair<std::string, int>> registered;
    // Subscribes to the current instance. After DestroyInstance the new instance has no such
    // handlers, so Watch must be called again, before Start.
    void Watch() {
        auto comm = Comm();
        comm->ConnectionFailed.Add(Event<bool>::Make(this, &failures, [this](bool v) { failures.push_back(v); }));
        comm->Auth()->AccountRegisterResponse.Add(Event<const std::string&, int>::Make(
            this, &registered, [this](const std::string& code, int id) { registered.emplace_back(code, id); }));
    }
    // Reads the engine's store directly, past the decryption of SharedPrefs, so a test can see
    // what is really written there.
    std::string EngineValue(const std::string& key) { return world.prefs().GetString(key); }
    bool EventSeen(const std::string& type) {
        for (auto& e : tracker->Events())
            if (e.EventType() == type) return true;
        return false;
    }
    // The uid and password are what the following login sends; the id goes to the
    // AccountRegisterResponse listeners.
    void AnswerRegister(const std::string& uid, const std::string& password, int id) {
        ReplyTo("auth.register", "ok", BrivoObject::Create({{"uid", uid}, {"password", password}, {"id", id}}));
    }
};

// With nothing stored, the order is register, store, log in. The login has to wait for the
// registration answer because its uid and password come from there.
TEST_F(AuthTest, FirstStartRegistersStoresTheCredentialsAndLogsInWithThem) {
    Watch();
    Start();
    Transport().Open();
    ASSERT_EQ(CountSent("auth.register"), 1u);
    EXPECT_EQ(CountSent("user.login"), 0u);
    EXPECT_EQ(LastData("auth.register")->SafeGetString("ckey"), "test-ckey");

    AnswerRegister("uid-new", "secret-pass-1", 1001);
    auto auth = Comm()->Auth();
    EXPECT_TRUE(auth->JustRegistered);
    EXPECT_EQ(registered, (std::vector<std::pair<std::string, int>>{{"ok", 1001}}));
    EXPECT_TRUE(EventSeen("Account registered"));
    // Stored at once, under the usual keys, not in the clear.
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_KEY()), "secret-pass-1");
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_UID()), "uid-new");
    // The same key read through SharedPrefs gives the password back, so its absence from the raw
    // text shows that the stored form is encrypted.
    EXPECT_EQ(EngineValue(BrivoPrefs::AUTH_KEY()).find("secret-pass-1"), std::string::npos);
    EXPECT_GE(world.prefs().SaveCount(), 2);

    ASSERT_EQ(CountSent("user.login"), 1u);
    EXPECT_EQ(LastData("user.login")->SafeGetString("login"), "uid-new");
    EXPECT_EQ(LastData("user.login")->SafeGetString("auth"), "secret-pass-1");
    ReplyTo("user.login", "ok", BrivoObject::Create({{"id", 1001}, {"name", "n"}}));
    EXPECT_TRUE(Comm()->LoggedIn());
    EXPECT_EQ(auth->UserID(), 1001);
    // The id is stored as decimal text, which is the form the stored-id test below writes by hand.
    EXPECT_EQ(EngineValue(BrivoPrefs::LOGIN_USER_ID()), "1001");
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(world.log().Contains("secret-pass-1"));
}

// A refused registration has no further provider to fall back on, so a single false is reported
// and no restore attempt is announced.
TEST_F(AuthTest, AFailedRegistrationEndsTheAuthorization) {
    Watch();
    Start();
    Transport().Open();
    ReplyTo("auth.register", "tooManyAccounts");
    // The refusal carries no id, so listeners get the server's code together with 0.
    EXPECT_EQ(registered, (std::vector<std::pair<std::string, int>>{{"tooManyAccounts", 0}}));
    EXPECT_EQ(failures, std::vector<bool>{false});
    EXPECT_TRUE(EventSeen("Account registeration failed"));
    EXPECT_FALSE(Comm()->Auth()->JustRegistered);
}

// The answer "noSuchUser" means the stored account is of no more use: both keys are dropped and
// registration starts over on the same connection.
TEST_F(AuthTest, AnUnknownStoredAccountIsForgottenAndTheDeviceRegistersAgain) {
    Watch();
    StoreCredentials("uid-gone", "pw-gone");
    Start();
    Transport().Open();
    ReplyTo("user.login", "noSuchUser");
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_KEY()), "");
    // Checks for the key itself, since reading a missing value as an empty string would look the
    // same as a stored empty one.
    EXPECT_FALSE(world.prefs().HasKey(BrivoPrefs::AUTH_UID()));
    ASSERT_EQ(CountSent("auth.register"), 1u);
    AnswerRegister("uid-2", "pw-2", 2002);
    ReplyTo("user.login", "ok", BrivoObject::Create({{"id", 2002}}));
    EXPECT_TRUE(Comm()->LoggedIn());
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_UID()), "uid-2");
    // The communicator does not know the code: one restorable failure, while the open transport
    // carries the registration on.
    EXPECT_EQ(failures, std::vector<bool>{true});
}

// A wrong password is not proof that the account is gone. Registering at this point would
// overwrite the stored account with a new one.
TEST_F(AuthTest, OtherLoginFailuresKeepTheStoredCredentials) {
    Watch();
    StoreCredentials("uid-k", "pw-k");
    Start();
    Transport().Open();
    ReplyTo("user.login", "wrongPassword");
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_KEY()), "pw-k");
    EXPECT_EQ(CountSent("auth.register"), 0u);
}

// Retry n waits n seconds after the busy answer, so five retries wait 1 + 2 + 3 + 4 + 5 = 15
// seconds in total. The sixth busy answer ends the authorization.
TEST_F(AuthTest, BusyLoginAnswersAreRetriedAfterOneToFiveSeconds) {
    for (const char* busy : {"userOnline", "logoutInProgress"}) {
        SCOPED_TRACE(busy);
        // Both codes run in one test, so the instance, the transports and the recorded failures
        // are dropped to start the counts from zero again.
        BrivoCommunicator::DestroyInstance();
        transports.clear();
        failures.clear();
        Watch();
        StoreCredentials("uid", "pw");
        Start();
        Transport().Open();
        for (int retry = 1; retry <= 5; ++retry) {
            ReplyTo("user.login", busy);
            // Stops one millisecond short of the wait. For retry 3 that is 2999 ms with still 3
            // logins sent; the next millisecond brings the fourth.
            AdvanceMs(retry * 1000 - 1);
            EXPECT_EQ(CountSent("user.login"), static_cast<std::size_t>(retry)) << "retry " << retry;
            AdvanceMs(1);
            ASSERT_EQ(CountSent("user.login"), static_cast<std::size_t>(retry + 1)) << "retry " << retry;
        }
        ReplyTo("user.login", busy);  // the sixth is a failure
        // The communicator ignores busy codes itself, so this one false comes from the
        // authorization result with user id 0.
        EXPECT_EQ(failures, std::vector<bool>{false});
        // Twice the longest wait, to show that no seventh login is pending.
        AdvanceMs(10000);
        EXPECT_EQ(CountSent("user.login"), 6u);
    }
}

TEST_F(AuthTest, ABusyRetryIsSkippedOnceTheConnectionIsGone) {
    // With 0 attempts allowed, closing the transport is final at once. Otherwise a restore would
    // open a second transport and log in there, hiding whether the old retry had fired.
    Comm()->RestoreConnectionAttempts = 0;
    StoreCredentials("uid", "pw");
    Start();
    Transport().Open();
    ReplyTo("user.login", "userOnline");
    Transport().Close();
    // Well past the one second at which the first retry would have been due.
    AdvanceMs(2000);
    EXPECT_EQ(transports.size(), 1u);
    EXPECT_EQ(CountSent("user.login"), 1u);
}

// The code "ok" is not enough: without an id the user id reads as 0, and the authorization ends as
// failed.
TEST_F(AuthTest, SuccessIsDecidedByTheUserIdAlone) {
    Watch();
    StoreCredentials("uid", "pw");
    Start();
    Transport().Open();
    ReplyTo("user.login", "ok", BrivoObject::Create({{"name", "no id"}}));
    EXPECT_EQ(failures, std::vector<bool>{false});
    EXPECT_TRUE(world.log().Contains("OnCurrentProviderAuthFail (__) error_code: ok"));
}

TEST_F(AuthTest, ProvidersAreTriedInOrderThenTheDeviceRegistersAndUnboundProvidersBind) {
    // Adding the same type again returns the provider already listed, so the list keeps one entry
    // and its state.
    auto social = BrivoAuthCommunicator::AddAuthProvider<TestSocialProvider>();
    EXPECT_EQ(BrivoAuthCommunicator::AddAuthProvider<TestSocialProvider>(), social);
    EXPECT_EQ(BrivoAuthCommunicator::AddAuthProvider<TestSocialProvider>(), social);
    EXPECT_EQ(BrivoAuthCommunicator::AuthProviders().size(), 1u);
    EXPECT_EQ(BrivoAuthCommunicator::GetAuthProvider("tp"), social);

    // Without a token the provider would answer "notInitialized" and "auth.reset" would not be
    // sent.
    social->token = "social-token-xyz";
    Watch();
    Start();
    Transport().Open();
    ASSERT_EQ(CountSent("auth.reset"), 1u);
    auto reset = LastData("auth.reset");
    EXPECT_EQ(reset->SafeGetString("provider"), "tp");
    EXPECT_EQ(reset->SafeGetString("login"), "social-1");
    EXPECT_EQ(reset->SafeGetString("auth"), "social-token-xyz");
    ReplyTo("auth.reset", "noSuchAuth");
    // AccountExists is optional: false records an answer from the server, while an empty value
    // means that nothing is known yet.
    EXPECT_EQ(social->AccountExists, false);
    // The provider was the last one: registration, login with the new account, then the bind.
    AnswerRegister("uid-3", "pw-3", 3003);
    ReplyTo("user.login", "ok", BrivoObject::Create({{"id", 3003}}));
    EXPECT_TRUE(Comm()->LoggedIn());
    EXPECT_GE(social->binds, 1);
    // A refusal by one provider is not a connection failure; the flow just passes on to
    // registration.
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(world.log().Contains("social-token-xyz"));
}

// The reset answer brings a device uid and password. The normal login is then sent with them, and
// the user id is taken from that second answer.
TEST_F(AuthTest, ASocialLoginThroughResetStoresTheDeviceCredentials) {
    auto social = BrivoAuthCommunicator::AddAuthProvider<TestSocialProvider>();
    social->token = "tok";
    Start();
    Transport().Open();
    ReplyTo("auth.reset", "ok", BrivoObject::Create({{"uid", "uid-s"}, {"password", "pw-s"}}));
    EXPECT_EQ(LastData("user.login")->SafeGetString("login"), "uid-s");
    ReplyTo("user.login", "ok", BrivoObject::Create({{"id", 44}}));
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_UID()), "uid-s");
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_KEY()), "pw-s");
    EXPECT_EQ(social->AccountExists, true);
    EXPECT_EQ(Comm()->Auth()->UserID(), 44);
    EXPECT_TRUE(EventSeen("auth.reset"));
    EXPECT_TRUE(EventSeen("user.login"));
}

// Providers are matched by id. An unlisted object with a listed id selects the listed one, an
// unlisted id is refused and leaves the choice as it was, and null is refused but clears the
// choice.
TEST_F(AuthTest, SetCurrentProviderPrefersTheListedProviderWithTheSameId) {
    auto listed = BrivoAuthCommunicator::AddAuthProvider<TestSocialProvider>();
    auto auth = Comm()->Auth();
    auto stranger = std::make_shared<TestSocialProvider>();
    EXPECT_TRUE(auth->SetCurrentProvider(stranger));
    EXPECT_EQ(BrivoAuthCommunicator::CurrentProvider(), listed);
    EXPECT_TRUE(auth->SetCurrentProvider(listed));
    EXPECT_FALSE(auth->SetCurrentProvider(std::make_shared<DefaultAuthProvider>()));
    EXPECT_EQ(BrivoAuthCommunicator::CurrentProvider(), listed);
    EXPECT_FALSE(auth->SetCurrentProvider(nullptr));
    EXPECT_EQ(BrivoAuthCommunicator::CurrentProvider(), nullptr);
}

// Clearing removes the stored id and credentials, yet UserID still returns the cached 55. Code
// that needs to know whether an account is stored must not rely on UserID here.
TEST_F(AuthTest, ClearingTheAccountKeepsTheCachedIdUntilTheNextLogin) {
    auto social = BrivoAuthCommunicator::AddAuthProvider<TestSocialProvider>();
    // Set beforehand so that the later check shows clearing resets the flag, not that it was never
    // set.
    social->SetBindDoneFlag(true, false);
    LoginAs(55);
    auto auth = Comm()->Auth();
    auth->ClearAuthDataAndSetCurrentProvider(social);
    EXPECT_EQ(auth->UserID(), 55);
    EXPECT_FALSE(world.prefs().HasKey(BrivoPrefs::LOGIN_USER_ID()));
    EXPECT_FALSE(world.prefs().HasKey(BrivoPrefs::AUTH_KEY()));
    EXPECT_FALSE(social->IsBindDone());
    EXPECT_EQ(BrivoAuthCommunicator::CurrentProvider(), social);
}

TEST_F(AuthTest, StoredUserIdIsReadOnceAndBadTextReadsAsZero) {
    world.prefs().SetString(BrivoPrefs::LOGIN_USER_ID(), "777");
    EXPECT_EQ(Comm()->Auth()->UserID(), 777);
    // The id is cached in the auth object, so the changed preference is seen only by a new
    // instance.
    BrivoCommunicator::DestroyInstance();
    // The whole text has to be a number: "12abc" gives 0, not 12.
    world.prefs().SetString(BrivoPrefs::LOGIN_USER_ID(), "12abc");
    EXPECT_EQ(Comm()->Auth()->UserID(), 0);
    EXPECT_TRUE(world.log().Contains("is not a decimal number"));
}

// The request to rebind belongs to the authorization that follows it. If that fails, the flag must
// not linger and affect a later one.
TEST_F(AuthTest, RebindFlagIsClearedByAFailedAuthorization) {
    Watch();
    BrivoAuthCommunicator::RebindAllProvidersAfterAuthorization();
    StoreCredentials("uid", "pw");
    Start();
    Transport().Open();
    ReplyTo("user.login", "wrongPassword");
    EXPECT_FALSE(BrivoAuthCommunicator::RebindAllProvidersPending());
}

TEST_F(AuthTest, ExistenceAnswersLeadToACollisionOrABind) {
    // The first four fields are the row's name and input; the rest is what the answer should
    // cause. For "other account", a logged-in user gets "ok" with isSame false, which gives one
    // collision, no bind and a flag left unset.
    struct Case {
        const char* name;
        bool loggedIn;
        const char* code;
        bool isSame;
        int collisions;
        int binds;
        std::optional<bool> exists;
        bool bindDone;
    };
    // A collision or a bind needs a logged-in user. In the last two rows the answer is just
    // remembered in AccountExists.
    const Case cases[] = {
        {"other account", true, "ok", false, 1, 0, true, false},
        {"this account", true, "ok", true, 0, 0, true, true},
        {"no account", true, "noSuchAuth", false, 0, 1, false, false},
        {"other account, not logged in", false, "ok", false, 0, 0, true, false},
        {"no account, not logged in", false, "noSuchAuth", false, 0, 0, false, false},
    };
    auto social = BrivoAuthCommunicator::AddAuthProvider<TestSocialProvider>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrivoCommunicator::DestroyInstance();
        transports.clear();
        // One provider object serves every row, so the traces of the previous row are wiped before
        // the next.
        social->AccountExists.reset();
        social->SetBindDoneFlag(false, false);
        social->binds = 0;
        // A stored id left from an earlier row would count as known, and the request could then
        // carry a userID in the rows that expect none.
        world.prefs().DeleteKey(BrivoPrefs::LOGIN_USER_ID());
        int collisions = 0;
        std::string collisionName;
        Comm()->Auth()->AccountBindingCollision.Add(
            Event<const std::shared_ptr<BindProvider>&, const std::string&>::Make(
                this, nullptr, [&](const std::shared_ptr<BindProvider>& p, const std::string& name) {
                    EXPECT_EQ(p, social);
                    ++collisions;
                    collisionName = name;
                }));
        if (c.loggedIn) {
            LoginAs(66);
            // Logging in may itself ask unbound providers to bind; such calls must not count
            // towards the row's result.
            social->binds = 0;
        } else {
            // The connection opens but "user.login" stays unanswered, so the request is sent while
            // connected and not logged in.
            StoreCredentials("uid", "pw");
            Start();
            Transport().Open();
        }
        bool answered = false;
        social->CheckAuthExists("social-1", [&](const std::shared_ptr<BindProvider>&, bool exists, bool is_me,
                                                const std::string& name) {
            answered = true;
            EXPECT_EQ(exists, c.exists == true);
            EXPECT_EQ(is_me, c.isSame);
            EXPECT_EQ(name, std::string(c.code) == "ok" ? "Other" : "");
        });
        auto sent = LastData("auth.exists");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->SafeGetString("provider"), "tp");
        EXPECT_EQ(sent->SafeGetString("login"), "social-1");
        EXPECT_EQ(sent->ContainsKey("userID"), c.loggedIn);
        auto data = std::string(c.code) == "ok" ? BrivoObject::Create({{"isSame", c.isSame}, {"name", "Other"}})
                                                : BrivoObject::Create();
        ReplyTo("auth.exists", c.code, data);
        EXPECT_TRUE(answered);
        EXPECT_EQ(collisions, c.collisions);
        if (c.collisions) {
            EXPECT_EQ(collisionName, "Other");
        }
        EXPECT_EQ(social->binds, c.binds);
        EXPECT_EQ(social->AccountExists, c.exists);
        EXPECT_EQ(social->IsBindDone(), c.bindDone);
    }
}

// A flag found in the preferences runs the hook once when the provider is created. After that the
// hook runs on a change from false to true, not on a repeated true nor on the change to false.
TEST_F(AuthTest, BindDoneFlagRunsTheHookOnCreationAndOnlyOnChange) {
    world.prefs().SetInt(BrivoPrefs::AUTH_BIND_DONE("tp"), 1);
    auto social = BrivoAuthCommunicator::AddAuthProvider<TestSocialProvider>();
    EXPECT_EQ(social->bindDoneCalls, 1);
    world.log().Clear();
    social->SetBindDoneFlag(true, true);
    EXPECT_EQ(social->bindDoneCalls, 1);
    EXPECT_FALSE(world.log().Contains("Set bind done flag"));
    social->SetBindDoneFlag(false, true);
    EXPECT_TRUE(world.log().Contains("[BindProvider] (tp) Set bind done flag to False"));
    social->SetBindDoneFlag(true, true);
    EXPECT_EQ(social->bindDoneCalls, 2);
    // The key is part of the stored data: under another name, flags saved earlier would not be
    // found.
    EXPECT_EQ(social->BindDonePrefsKey(), "com.corvel.brivo.AuthBinded_tp");
    std::string bindCode;
    // An already bound provider answers "ok" during the call, without a reply from the server.
    social->RequestBind([&](const std::shared_ptr<BindProvider>&, const std::string& code) { bindCode = code; });
    EXPECT_EQ(bindCode, "ok");
}

TEST_F(AuthTest, AThrowingRegistrationHandlerDoesNotStopTheNextOrTheLogin) {
    int second = 0;
    auto auth = Comm()->Auth();
    // The throwing handler is added first, so the second one counting to 1 shows that the
    // exception did not cut the round short.
    auth->AccountRegisterResponse.Add(Event<const std::string&, int>::Make(
        this, nullptr, [](const std::string&, int) { throw std::runtime_error("handler broke"); }));
    auth->AccountRegisterResponse.Add(
        Event<const std::string&, int>::Make(this, &second, [&](const std::string&, int) { ++second; }));
    Start();
    Transport().Open();
    AnswerRegister("u", "p", 9);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(CountSent("user.login"), 1u);
    EXPECT_TRUE(world.log().Contains("AccountRegisterResponse handler error: handler broke"));
}

// Covers secrets in both directions: the stored password that is sent, and the password and auth
// fields of the answer. The answer is still logged, with those values left out.
TEST_F(AuthTest, LoginLogLinesLeaveOutSecretValues) {
    StoreCredentials("uid-l", "stored-secret-9");
    Start();
    Transport().Open();
    ReplyTo("user.login", "ok", BrivoObject::Create({{"id", 8}, {"password", "answer-secret-3"}, {"auth", "tok-4"}}));
    EXPECT_TRUE(world.log().Contains("[AuthProvider] OnAuthLoginResponse ok {"));
    for (const char* secret : {"stored-secret-9", "answer-secret-3", "tok-4"})
        EXPECT_FALSE(world.log().Contains(secret)) << secret;
}

}  // namespace
}  // namespace Corvel::Brivo
