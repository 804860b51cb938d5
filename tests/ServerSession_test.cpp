// The game's backend session end to end: the app shell's connection glue over the real client,
// against the fake game server on a loopback port. The reconnection waits run on the engine's
// stepped game time; the loopback itself in real time.

#include "backend/api/BrivoApi.h"
#include "backend/session/BrivoAuthCommunicator.h"
#include "game/app/EventController.h"
#include "game/app/Network.h"
#include "game/app/Server.h"
#include "game/app/testing/ServerTestSupport.h"
#include "tests/EndToEndSupport.h"

#include <gtest/gtest.h>

namespace Corvel::Brivo {
namespace {

class ServerSessionTest : public Testing::EndToEndTest {
protected:
    std::vector<std::size_t> Subscriptions() {
        auto c = BrivoCommunicator::Instance();
        return {c->MessageReceived.Count(), c->ConnectionSucceeded.Count(), c->ConnectionFailed.Count(),
                c->LoginSucceeded.Count(), c->Auth()->AccountBindingCollision.Count(),
                c->Auth()->AccountRegisterResponse.Count()};
    }
    bool WaitForReports(const std::string& line, std::size_t count) {
        return WaitFor([&] { return reports_.Count(line) >= count; });
    }

    // Counts the attribute replies the game heard on its bus.
    void CountAttributeReplies() {
        auto& listener = world_.engine().CreateObject("Listener");
        EventController::AddListener(
            EventMessage::OnServerResponse,
            EventListener<std::string, std::string, BrivoObjectPtr, int>::Make(
                listener, "attributes",
                [this](std::string type, std::string, BrivoObjectPtr, int) { attributeReplies_ += type == "attr.getAll"; }),
            false);
    }
    // The login is followed through and the attributes arrived: nothing is pending any more.
    bool WaitForSettledLogin(int attributeReplies) {
        return WaitFor([&] {
            return attributeReplies_ >= attributeReplies && BrivoCommunicator::Instance()->LoginSucceeded.Empty();
        });
    }

    Corvel::Testing::CaughtReports reports_;
    int attributeReplies_ = 0;
};

TEST_F(ServerSessionTest, TheSessionCarriesOnAfterTheServerStopsAndStartsAgain) {
    CountAttributeReplies();
    ::Server& server = *::Server::Instance();  // the game's session glue, not the local server's namespace
    server.StartServer();
    ASSERT_TRUE(WaitForSettledLogin(1));
    EXPECT_TRUE(server.AttrebutesRecieved);
    const auto subscribed = Subscriptions();
    const int userId = BrivoCommunicator::Instance()->Auth()->UserID();
    ASSERT_GT(userId, 0);
    EXPECT_EQ(world_.prefs().GetString("id", ""), std::to_string(userId));
    const std::string firstConnection = server.ConnectionID.value_or("");

    // The server goes away: the open connection drops and new ones are refused.
    server_.SetRefusal(Peers::PeerRefusal::NotListening);
    server_.DropConnection();
    ASSERT_TRUE(WaitForReports("Server disconnect", 1));
    for (std::size_t attempt = 2; attempt <= 3; ++attempt) {
        world_.Advance(2.9);
        Settle();
        EXPECT_EQ(reports_.Count("Server disconnect"), attempt - 1) << "no attempt before 3 s";
        world_.Advance(0.2);
        ASSERT_TRUE(WaitForReports("Server disconnect", attempt)) << "attempt " << attempt;
    }

    // It is back: the next start logs in to the same account with one set of subscriptions.
    server_.SetRefusal(Peers::PeerRefusal::None);
    const std::size_t logins = server_.ReceivedOfType("user.login").size();
    world_.Advance(3.1);
    ASSERT_TRUE(WaitFor([&] {
        return server_.ReceivedOfType("user.login").size() > logins && server.ConnectionID != firstConnection &&
               BrivoCommunicator::Instance()->LoggedIn();
    }));
    ASSERT_TRUE(WaitForSettledLogin(2));
    EXPECT_EQ(server_.LoggedInUser(), userId);
    EXPECT_EQ(server_.ReceivedOfType("auth.register").size(), 1u);
    EXPECT_EQ(Subscriptions(), subscribed);
    EXPECT_TRUE(server.AttrebutesRecieved);

    // Progress pushed after the return reaches the server.
    Network::PushData("money", 77);
    ASSERT_TRUE(server_.WaitForType("attr.set"));
    ASSERT_TRUE(WaitFor([&] { return server_.Attribute(userId, "money").has_value(); }));
    EXPECT_EQ(server_.Attribute(userId, "money")->AsInt(), 77);
}

}  // namespace
}  // namespace Corvel::Brivo
