// The request client over the looped WebSocket client, against the fake game server on a
// loopback port: the configuration's LoopClient choice carries the login and later requests.

#include "backend/session/BrivoApiBase.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/transport/BrivoConfig.h"
#include "tests/EndToEndSupport.h"

#include <gtest/gtest.h>

namespace Corvel::Brivo {
namespace {

class LoopClientLoginTest : public Testing::EndToEndTest {
protected:
    LoopClientLoginTest() { BrivoConfig::SetWebSocketImplementation(BrivoConfig::WebSocketImplementations::LoopClient); }
    ~LoopClientLoginTest() override {
        BrivoConfig::SetWebSocketImplementation(BrivoConfig::WebSocketImplementations::EventClient);
    }
};

TEST_F(LoopClientLoginTest, TheDeviceLogsInAndRequestsAreAnsweredThroughTheLoopedClient) {
    auto account = StoreAccount("player");
    server_.SetAttribute(account.id, "money", Peers::GameValue(25));
    auto comm = BrivoCommunicator::Instance();
    comm->StartCommunicator(true, Dispatcher::Main());
    ASSERT_TRUE(WaitFor([&] { return comm->LoggedIn(); }));
    EXPECT_EQ(server_.LoggedInUser(), account.id);

    std::string code;
    BrivoObjectPtr reply;
    BrivoApiBase::CreateRequest("attr.getAll", BrivoObject::Create())->Request([&](const std::string& c, const BrivoObjectPtr& d) {
        code = c;
        reply = d;
    });
    ASSERT_TRUE(WaitFor([&] { return !code.empty(); }));
    EXPECT_EQ(code, "ok");
    ASSERT_NE(reply, nullptr);
    EXPECT_NE(reply->ToJSONString().find("money"), std::string::npos);
    // The event-driven client would have pinged at login; this one cannot.
    EXPECT_EQ(server_.Peer().PingsReceived(), 0);
}

}  // namespace
}  // namespace Corvel::Brivo
