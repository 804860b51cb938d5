/*
 * Drives the real Server and ServerLogin against scripted transports and a controllable clock, and
 * checks what they send, store, log and report. A typical test stores credentials, starts the
 * server, opens the transport and answers "user.login", then closes the transport or advances time
 * to follow a reconnection. Handler counts taken after the first start serve as the reference for
 * later starts, which exposes both lost and duplicated subscriptions. The fixture installs a
 * shared remote configuration for each test and withdraws it afterwards.
 */
#include "game/app/Server.h"

#include "backend/api/BrivoApi.h"
#include "backend/session/FacebookAuthProvider.h"
#include "backend/session/testing/CommunicatorTestSupport.h"
#include "game/app/EventController.h"
#include "game/app/FirebaseHelper.h"
#include "game/app/Network.h"
#include "game/app/ServerLogin.h"
#include "game/app/testing/ServerTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/RecordingRemoteConfig.h"
#include "platform/sdk/RemoteConfig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Corvel::Brivo::Testing {
namespace {

using Corvel::Testing::CaughtReports;

class ServerTest : public CommunicatorFixture {
protected:
    // Members are initialised before this body runs, so remote_ already exists when it is shared.
    ServerTest() { Sdk::RemoteConfig::SetShared(remote_); }
    // The shared pointer is cleared at the end so that the next test cannot pick up this test's
    // configuration.
    ~ServerTest() override {
        Dispatcher::Main().Shutdown();
        remote_->Stop();
        Sdk::RemoteConfig::SetShared(nullptr);
    }

    // Remote values as the configuration holds them before any fetch.
    void RemoteValues(const BrivoMap& values) {
        remote_->ScriptCheck(Sdk::DependencyStatus::Available, Sdk::RecordingRemoteConfig::NEVER);
        FirebaseHelper::Init(values, nullptr);
    }

    // How many handlers each subscription point holds: the communicator's events, the
    // authorisation object's events and the bus message Disconnect.
    std::vector<std::size_t> Subscriptions() {
        // The counts come in a fixed order, so two snapshots can be compared as whole vectors.
        auto c = Comm();
        return {c->MessageReceived.Count(),
                c->ConnectionSucceeded.Count(),
                c->ConnectionFailed.Count(),
                c->LoginSucceeded.Count(),
                c->Auth()->AccountBindingCollision.Count(),
                c->Auth()->AccountRegisterResponse.Count(),
                EventController::ListenerCount(EventMessage::Disconnect)};
    }
    // Sums over all transports, because a restart may use another one; the total rises by one for
    // each connection attempt whichever transport makes it.
    int Connects() const {
        int n = 0;
        for (const auto& t : transports) n += t->connects;
        return n;
    }
    // Pump follows the reply so that the routine started by the login can finish before the test
    // looks at its results.
    void Login(const BrivoObjectPtr& reply) {
        Transport().Open();
        ReplyTo("user.login", "ok", reply);
        Pump();
    }
    void Advance(double seconds) { world.Advance(seconds); }

    std::shared_ptr<Sdk::RecordingRemoteConfig> remote_ =
        std::make_shared<Sdk::RecordingRemoteConfig>(std::make_shared<Sdk::Recorder>(), Clock::Default());
    CaughtReports reports_;
    Server& server_ = *Server::Instance();
};

// The id is a number here, while the connection id is text: 1001 gives "conn-1001".
BrivoObjectPtr LoginReply(int id) {
    return BrivoObject::Create({{"id", id}, {"name", "Ann"}, {"connectionID", "conn-" + std::to_string(id)}});
}

TEST_F(ServerTest, AClosedConnectionIsReportedOnceAndStartedAgainThreeSecondsOfGameTimeLater) {
    StoreCredentials("uid-1", "pw-1");
    server_.StartServer();
    const auto subscribed = Subscriptions();
    EXPECT_EQ(Comm()->RestoreConnectionAttempts, 0);
    Login(LoginReply(1001));
    EXPECT_EQ(reports_.Count("Server connect success"), 1u);
    EXPECT_EQ(reports_.Count("Server login success/"), 1u);
    EXPECT_TRUE(world.log().Contains("ConnectionID conn-1001"));

    // Reports are cleared in each round but the log is not, so report counts are per loss while
    // "Reconnect" adds up: after the third loss it is expected three times.
    for (int loss = 1; loss <= 4; ++loss) {
        SCOPED_TRACE("loss " + std::to_string(loss));
        reports_.lines.clear();
        const int connects = Connects();
        Transport().Close();
        EXPECT_EQ(reports_.Count("Server disconnect"), 1u);
        EXPECT_EQ(reports_.Count("Server login fail/"), 0u) << "the login itself had succeeded";
        // Checked before time moves on: the handler must be gone as soon as the loss is handled,
        // not when the wait ends.
        EXPECT_FALSE(Comm()->ConnectionFailed.Contains(&server_, MethodId<&Server::OnConnectionFailed>()));

        // The two steps enclose the 3 s delay: nothing may happen at 2.9 s, and the new attempt
        // must be there at 3.1 s.
        Advance(2.9);
        EXPECT_EQ(Connects(), connects) << "too early";
        Advance(0.2);
        EXPECT_EQ(Connects(), connects + 1);
        EXPECT_EQ(Subscriptions(), subscribed) << "one set of subscriptions per start";
        EXPECT_EQ(world.log().Count("Reconnect"), static_cast<std::size_t>(loss));
        Login(LoginReply(1001));
        EXPECT_EQ(reports_.Count("Server login success/"), 1u);
    }
}

// No transport opens here, so each of the six refusals counts as both a disconnect and a failed
// login, unlike a loss after a successful login.
TEST_F(ServerTest, AConnectionThatNeverOpensIsTriedAgainWithoutLimit) {
    server_.StartServer();
    const auto subscribed = Subscriptions();
    for (int attempt = 1; attempt <= 6; ++attempt) {
        const int connects = Connects();
        Transport().Close();  // refused
        Advance(3.05);
        ASSERT_EQ(Connects(), connects + 1) << "attempt " << attempt;
        EXPECT_EQ(Subscriptions(), subscribed);
    }
    EXPECT_EQ(reports_.Count("Server disconnect"), 6u);
    EXPECT_EQ(reports_.Count("Server login fail/"), 6u);
}

TEST_F(ServerTest, APausedGameHoldsTheReconnectionWait) {
    server_.StartServer();
    const int connects = Connects();
    Transport().Close();
    world.engine().SetTimeScale(0.0f);
    // Ten times the delay passes at time scale 0 and must not count. The 3.05 s after resuming
    // then have to cover the whole wait.
    Advance(30.0);
    EXPECT_EQ(Connects(), connects);
    world.engine().SetTimeScale(1.0f);
    Advance(3.05);
    EXPECT_EQ(Connects(), connects + 1);
}

// Follows a login reply through to its effects: the id as preference and analytics user, the
// connection id on the server, and one request each for attributes and variables.
TEST_F(ServerTest, ASuccessfulLoginStoresTheIdAndAsksForAttributesAndVariables) {
    StoreCredentials("uid-1", "pw-1");
    server_.StartServer();
    Login(LoginReply(1001));
    EXPECT_EQ(world.prefs().GetString("id", ""), "1001");
    EXPECT_EQ(server_.ConnectionID, "conn-1001");
    EXPECT_EQ(CountSent("attr.getAll"), 1u);
    EXPECT_EQ(CountSent("vars.getAll"), 1u);
    EXPECT_EQ(reports_.Count("user id 1001"), 1u);
    EXPECT_FALSE(server_.AttrebutesRecieved);

    // An error code still marks the attributes as received.
    ReplyTo("attr.getAll", "internalError", BrivoObject::Create({{"data", std::make_shared<BrivoList>()}}));
    EXPECT_TRUE(server_.AttrebutesRecieved);
    // Compares pointers: the server shares the attribute module's object and holds no copy.
    EXPECT_EQ(server_.UserData, BrivoApi::UserAttr()->UserAttributes());
}

// The reply has an id but no connection id, which the server stores as an empty string; that is
// enough for the waiting login routine to go on.
TEST_F(ServerTest, ALoginReplyWithoutConnectionIdStillEndsTheLoginWait) {
    StoreCredentials("uid-1", "pw-1");
    server_.StartServer();
    Login(BrivoObject::Create({{"id", 7}}));
    EXPECT_EQ(server_.ConnectionID, "");
    EXPECT_TRUE(world.log().Contains("Logged in to BrivoServer"));
    EXPECT_EQ(reports_.Count("Server login success/"), 1u);
    // The login glue let go of the communicator: a later failure is reported by the server part only.
    EXPECT_FALSE(Comm()->LoginSucceeded.Contains(ServerLogin::Instance(), MethodId<&ServerLogin::OnLogin>()));
}

TEST_F(ServerTest, AFailedLoginLeavesTheIdAndTheProgressAlone) {
    StoreCredentials("uid-1", "pw-1");
    // A value different from the 9 in the reply, so an overwrite by the failed login would show.
    world.prefs().SetString("id", "55");
    server_.StartServer();
    Transport().Open();
    ReplyTo("user.login", "wrongPassword", BrivoObject::Create({{"id", 9}}));
    Pump();
    EXPECT_EQ(world.prefs().GetString("id", ""), "55");
    EXPECT_EQ(CountSent("attr.getAll"), 0u);
    EXPECT_EQ(reports_.Count("user id 9"), 0u);
}

// Handling the collision closes a connection that is still open, which reports a second failure
// from inside the first. Both would lead to a restart, so the test checks that only one wait
// survives.
TEST_F(ServerTest, ABindingCollisionDropsTheDeviceAccountAndStartsOnceThroughTheProvider) {
    StoreCredentials("uid-1", "pw-1");
    server_.StartServer();
    Login(LoginReply(1001));
    auto provider = BrivoAuthCommunicator::AddAuthProvider<FacebookAuthProvider>();
    const int connects = Connects();

    Comm()->Auth()->InvokeAccountBindingCollisionEvent(provider, "Bob");
    EXPECT_TRUE(world.log().Contains("===========ACCOUNT BIND COLLISION=========="));
    EXPECT_TRUE(SharedPrefs::GetString(BrivoPrefs::AUTH_KEY()).empty());
    EXPECT_EQ(BrivoAuthCommunicator::CurrentProvider(), provider);
    EXPECT_FALSE(Comm()->Connected());

    Advance(3.05);
    EXPECT_EQ(Connects(), connects + 1) << "one restart, not two";
    // Goes well beyond another 3 s delay, so a second pending wait would show up as an extra
    // connection.
    Advance(10.0);
    EXPECT_EQ(Connects(), connects + 1);
}

TEST_F(ServerTest, EveryServerMessageReachesTheBusWithARecord) {
    StoreCredentials("uid-1", "pw-1");
    server_.StartServer();
    Login(LoginReply(1001));
    std::vector<std::string> heard;
    auto& listener = world.engine().CreateObject("Listener");
    EventController::AddListener(
        EventMessage::OnServerResponse,
        EventListener<std::string, std::string, BrivoObjectPtr, int>::Make(
            listener, "heard", [&](std::string type, std::string code, BrivoObjectPtr data, int) {
                heard.push_back(type + " " + code + " " + (data ? data->ToJSONString() : "null"));
            }),
        false);
    // Delivered without data on purpose: the listener must receive an empty record, printed as {},
    // and not null.
    Transport().Deliver(Envelope("user.level", 0, "ok", nullptr));
    Transport().Deliver(Envelope("chat.message", 0, "ok", BrivoObject::Create({{"text", "hi"}})));
    EXPECT_EQ(heard, (std::vector<std::string>{"user.level ok {}", R"(chat.message ok {"text":"hi"})"}));
    EXPECT_TRUE(world.log().Contains("User level"));
}

// The second start happens without a disconnect in between, so nothing has called Unsubscribe.
// Only the removal before the add in Init keeps each result from being reported twice.
TEST_F(ServerTest, RegistrationResultsAreReportedOnceHoweverOftenTheServerStarts) {
    server_.StartServer();
    server_.StartServer();
    Comm()->Auth()->AccountRegisterResponse.Raise("ok", 5);
    Comm()->Auth()->AccountRegisterResponse.Raise("userExists", 0);
    EXPECT_EQ(reports_.lines, (std::vector<std::string>{"Server register success", "Error Server register failed"}));
}

TEST_F(ServerTest, AStaleCommunicatorObjectIsDestroyedAtStart) {
    world.engine().CreateObject(Server::COMMUNICATOR_OBJECT);
    server_.StartServer();
    // A frame passes before the lookup, so the object need not vanish within StartServer itself.
    world.RunFrame();
    EXPECT_EQ(world.engine().Find(Server::COMMUNICATOR_OBJECT), nullptr);
}

// "ad_loadForce" and the purchase that removed advertisements decide the forced ad reload.
struct ForceLoadCase {
    // With nullopt no remote values are set up at all, which tests the default of the lookup and
    // not a stored "false".
    std::optional<const char*> loadForce;
    int noAds;
    bool reload;
};

// googletest finds this overload through the parameter's namespace and uses it to describe a case,
// for example true/NoAds1.
void PrintTo(const ForceLoadCase& c, std::ostream* os) {
    *os << (c.loadForce ? *c.loadForce : "unset") << "/NoAds" << c.noAds;
}

class ServerForceLoadTest : public ServerTest, public ::testing::WithParamInterface<ForceLoadCase> {};

TEST_P(ServerForceLoadTest, AnOpenedConnectionReloadsAdvertisementsOnlyWhenAskedAndAllowed) {
    const auto& c = GetParam();
    // Values and preference must be in place before the transport opens, since the server reads
    // them in its connection handler.
    if (c.loadForce) RemoteValues(*BrivoObject::Create({{"ad_loadForce", *c.loadForce}}));
    world.prefs().SetInt("NoAds", c.noAds);
    int reloads = 0;
    auto& listener = world.engine().CreateObject("Ads");
    EventController::AddListener(EventMessage::ForceLoadAD, EventListener<>::Make(listener, "reload", [&] { ++reloads; }),
                                 false);
    server_.StartServer();
    // Opening is enough: the reload depends on the connection, not on a login.
    Transport().Open();
    EXPECT_EQ(reloads, c.reload ? 1 : 0);
}

// The first case is the only one that reloads; the others each take away one condition: the
// purchase flag set, the value false, the value absent.
INSTANTIATE_TEST_SUITE_P(Cases, ServerForceLoadTest,
                         ::testing::Values(ForceLoadCase{"true", 0, true}, ForceLoadCase{"true", 1, false},
                                           ForceLoadCase{"false", 0, false}, ForceLoadCase{std::nullopt, 0, false}));

}  // namespace
}  // namespace Corvel::Brivo::Testing
