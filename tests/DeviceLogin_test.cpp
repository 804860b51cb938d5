// Device login end to end: the communicator, its request client and the WebSocket transport
// against the fake game server on a loopback port. The communicator's timers run on the test
// world's manual clock; the transport paces its sends in real time, so the waits below only
// bound how long the loopback may take.

#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/transport/BrivoPrefs.h"
#include "backend/session/DefaultAuthProvider.h"
#include "backend/session/SharedPrefs.h"
#include "tests/EndToEndSupport.h"
#include "tests/peers/FakeGameServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;

class DeviceLoginTest : public Testing::EndToEndTest {
protected:
    // The client counts itself logged in on its worker before the main thread has handled the
    // answer; the login is through once the main thread has delivered it.
    std::shared_ptr<BrivoCommunicator> Start() {
        auto comm = BrivoCommunicator::Instance();
        loginHandled_ = false;
        comm->MessageReceived.Add(BrivoCommunicator::MessageReceivedEvent::Make(
            this, nullptr, [this](const std::string& type, const std::string& code, const BrivoObjectPtr&, int) {
                if (type == "user.login" && code == "ok") loginHandled_ = true;
            }));
        comm->StartCommunicator(true, Dispatcher::Main());
        return comm;
    }
    std::shared_ptr<BrivoCommunicator> StartLoggedIn() {
        auto comm = Start();
        EXPECT_TRUE(WaitFor([&] { return loginHandled_ && comm->LoggedIn(); }));
        return comm;
    }
    std::size_t Received(const std::string& type) const { return server_.ReceivedOfType(type).size(); }
    std::string LastLogin() const {
        auto last = server_.LastOfType("user.login");
        return last && last->Data() ? last->Data()->StringAt("login") : std::string();
    }

    bool loginHandled_ = false;
};

TEST_F(DeviceLoginTest, FirstStartRegistersAndALaterStartLogsInWithTheStoredAccount) {
    auto comm = StartLoggedIn();
    ASSERT_EQ(server_.Accounts().size(), 1u);
    const Peers::Account account = server_.Accounts()[0];
    EXPECT_EQ(Received("auth.register"), 1u);
    EXPECT_TRUE(comm->Auth()->JustRegistered);
    EXPECT_EQ(comm->Auth()->UserID(), account.id);
    EXPECT_EQ(LastLogin(), account.uid);
    // Kept under the usual keys, encrypted, and saved at once.
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_UID()), account.uid);
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_KEY()), account.password);
    EXPECT_TRUE(world_.prefs().HasKey(BrivoPrefs::AUTH_KEY()));
    EXPECT_EQ(world_.prefs().GetString(BrivoPrefs::AUTH_KEY()).find(account.password), std::string::npos);
    EXPECT_GE(world_.prefs().SaveCount(), 2);
    EXPECT_FALSE(world_.log().Contains(account.password));

    // The next run of the program: a new communicator over the same store.
    BrivoCommunicator::DestroyInstance();
    auto next = StartLoggedIn();
    EXPECT_EQ(Received("auth.register"), 1u);
    EXPECT_EQ(Received("user.login"), 2u);
    EXPECT_EQ(LastLogin(), account.uid);
    EXPECT_FALSE(next->Auth()->JustRegistered);
    EXPECT_EQ(next->Auth()->UserID(), account.id);
    EXPECT_FALSE(world_.log().Contains(account.password));
}

TEST_F(DeviceLoginTest, AnAccountTheServerDoesNotKnowIsForgottenAndReplacedByANewOne) {
    SharedPrefs::SetString(BrivoPrefs::AUTH_UID(), "uid-from-elsewhere");
    SharedPrefs::SetString(BrivoPrefs::AUTH_KEY(), "pw-from-elsewhere");
    auto comm = StartLoggedIn();
    auto logins = server_.ReceivedOfType("user.login");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0].Data()->StringAt("login"), "uid-from-elsewhere");
    ASSERT_EQ(server_.Accounts().size(), 1u);
    EXPECT_EQ(logins[1].Data()->StringAt("login"), server_.Accounts()[0].uid);
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_UID()), server_.Accounts()[0].uid);
    EXPECT_TRUE(comm->Auth()->JustRegistered);
}

TEST_F(DeviceLoginTest, BusyLoginAnswersAreRetriedAfterOneToFiveSecondsOfTheClock) {
    const Peers::Account account = server_.CreateAccount("busy");
    SharedPrefs::SetString(BrivoPrefs::AUTH_UID(), account.uid);
    SharedPrefs::SetString(BrivoPrefs::AUTH_KEY(), account.password);
    server_.AnswerWithCode("user.login", "userOnline", 5);

    auto comm = Start();
    for (int retry = 1; retry <= 5; ++retry) {
        // The busy answer has reached the provider.
        ASSERT_TRUE(WaitFor([&] {
            auto provider = BrivoAuthCommunicator::CurrentProvider();
            return provider && provider->LoginRetries() == retry;
        })) << "retry " << retry;
        world_.RunFrame(Seconds((retry * 1000 - 1) / 1000.0));
        Settle();
        EXPECT_EQ(Received("user.login"), static_cast<std::size_t>(retry)) << "retry " << retry;
        world_.RunFrame(Seconds(0.001));
        ASSERT_TRUE(WaitFor([&] { return Received("user.login") == static_cast<std::size_t>(retry + 1); }))
            << "retry " << retry;
    }
    ASSERT_TRUE(WaitFor([&] { return loginHandled_ && comm->LoggedIn(); }));
    EXPECT_EQ(comm->Auth()->UserID(), account.id);
    EXPECT_EQ(BrivoAuthCommunicator::CurrentProvider(), nullptr);
}

}  // namespace
}  // namespace Corvel::Brivo
