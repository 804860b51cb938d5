// The client library over UDP to the local server program through a spoiled link: 30 % of the
// datagrams lost, others reordered and duplicated (by a seeded relay, or lost by the program's own
// --udp-loss). Every request is answered exactly once or its loss is reported as a connection
// failure, no reply arrives twice, and the server counted each acknowledged request once.

#include "backend/api/BrivoApi.h"
#include "backend/session/BrivoCommunicator.h"
#include "tests/FaultSession.h"
#include "tests/UdpFaultRelay.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Brivo {
namespace {

using Testing::FaultSession;
using Testing::UdpFaultRelay;

struct LinkCase {
    const char* name;
    std::vector<std::string> serverFlags;
    std::optional<UdpFaultRelay::Faults> relay;
};

class FaultsUdpTest : public ::testing::TestWithParam<LinkCase> {
protected:
    FaultSession session_;
    std::unique_ptr<UdpFaultRelay> relay_;
};

TEST_P(FaultsUdpTest, EveryRequestIsAnsweredOnceOrReportedAndCountedOnce) {
    constexpr int REQUESTS = 12;
    ASSERT_TRUE(session_.StartServer(GetParam().serverFlags)) << session_.Server().Output();
    if (GetParam().relay) relay_ = std::make_unique<UdpFaultRelay>(session_.Server().Ports().udp, *GetParam().relay);
    session_.Configure(relay_ ? relay_->Port() : 0);
    ASSERT_TRUE(session_.LogIn());
    auto comm = BrivoCommunicator::Instance();
    ASSERT_TRUE(comm->Client()->UdpClientConnected());

    int failures = 0;
    comm->ConnectionFailed += decltype(comm->ConnectionFailed)::Make(this, nullptr, [&](bool) { ++failures; });
    std::map<int, int> repliesById;
    comm->MessageReceived += decltype(comm->MessageReceived)::Make(
        this, nullptr, [&](const std::string&, const std::string&, const BrivoObjectPtr&, int id) {
            if (id > 0) ++repliesById[id];
        });

    std::vector<int> calls(REQUESTS, 0);
    std::vector<std::string> codes(REQUESTS);
    for (int i = 0; i < REQUESTS; ++i) {
        ASSERT_TRUE(BrivoApi::Action()->LevelFinished([&, i](const std::string& code, auto&&...) {
            ++calls[i];
            codes[i] = code;
        }));
    }
    const auto settled = [&] {
        int answered = 0;
        for (int c : calls) answered += c > 0;
        return answered == REQUESTS || failures > 0;
    };
    ASSERT_TRUE(session_.WaitFor(settled)) << "a request was neither answered nor reported";

    int acknowledged = 0;
    for (int i = 0; i < REQUESTS; ++i) {
        EXPECT_LE(calls[i], 1) << "request " << i << " answered twice";
        acknowledged += calls[i] == 1 && codes[i] == "ok";
    }
    for (const auto& [id, count] : repliesById) EXPECT_EQ(count, 1) << "reply " << id << " arrived twice";
    // KCP carries a link this bad; a close here would be a transport fault, not bad luck.
    ASSERT_EQ(failures, 0);
    EXPECT_EQ(acknowledged, REQUESTS);

    // The server's count: each acknowledged level once, however often its datagrams came.
    std::optional<float> score;
    ASSERT_TRUE(BrivoApi::Leaderboard()->Get("levelsFinished", 1, 10, true, false, 0,
                                             [&](const std::string& code, auto&&, auto&&, auto&& self, auto&&...) {
                                                 EXPECT_EQ(code, "ok");
                                                 score = self.score;
                                             }));
    ASSERT_TRUE(session_.WaitFor([&] { return score.has_value(); }));
    EXPECT_EQ(*score, static_cast<float>(acknowledged));
    if (relay_) {
        const auto stats = relay_->Stats();
        EXPECT_GT(stats.lost, 0u);
        EXPECT_GT(stats.reordered, 0u);
        EXPECT_GT(stats.duplicated, 0u);
    }
    comm->ConnectionFailed.Remove(this, nullptr);
    comm->MessageReceived.Remove(this, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Links, FaultsUdpTest,
    ::testing::Values(LinkCase{"Relay", {}, UdpFaultRelay::Faults{.loss = 0.3, .reorder = 0.2, .duplicate = 0.2, .seed = 31}},
                      LinkCase{"ServerLoss", {"--udp-loss", "0.3"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Corvel::Brivo
