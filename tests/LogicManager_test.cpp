// The logic manager against the fake game server on a loopback port. Its hold-back, timers and
// request spacing run on the world's manual clock; the waits only bound how long the loopback may
// take.

#include "backend/session/BrivoApiBase.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/api/LogicManager.h"
#include "platform/engine/TempFolder.h"
#include "tests/EndToEndSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;
using Peers::GameArray;
using Peers::GameServerCore;
using ::testing::ElementsAre;

// Tree 1 (tags "daily", "main") holds node 7 with a 600 s timer; tree 2 (tag "daily") holds
// node 9 and node 10 without one; node 7 counts "wins".
constexpr const char* LOGIC_TABLE = R"({"list":[
    {"id":1,"tags":["daily","main"],"nodes":[{"id":7,"vars":[{"type":"counter","name":"wins"}],
                                              "checks":[{"type":"timer","value":600}]}]},
    {"id":2,"tags":["daily"],"nodes":[{"id":9},{"id":10}]}]})";

class LogicManagerTest : public Testing::EndToEndTest {
protected:
    LogicManagerTest() : account_(StoreAccount("player")) {
        builtin_.Put("1_logic.jsongz", Corvel::Test::HttpHost::GzipBytes(LOGIC_TABLE));
        TableSources sources;
        sources.builtinFiles = std::make_shared<BuiltinFiles>(builtin_.Path());
        table_ = std::make_shared<LogicNode::LogicTable>();
        EXPECT_TRUE(table_->LoadNow<BrivoTableLogicItemsWrapper>("Logic", 1, {}, sources));
    }
    ~LogicManagerTest() override { manager_.reset(); }

    std::shared_ptr<BrivoCommunicator> StartLoggedIn() {
        auto comm = BrivoCommunicator::Instance();
        comm->StartCommunicator(true, Dispatcher::Main());
        EXPECT_TRUE(WaitFor([&] { return comm->LoggedIn(); }));
        return comm;
    }

    // Attached and filled from the server's first answer.
    void StartFilled(GameArray trees) {
        server_.SetLogicTrees(account_.id, std::move(trees));
        comm_ = StartLoggedIn();
        manager_ = LogicManager::Create(Dispatcher::Main());
        manager_->LogicUpdated.Add(LogicManager::LogicUpdatedHandler::Make(
            this, nullptr, [this](const LogicManager::NodeMap&) { ++updates_; }));
        manager_->Attach(table_, comm_);
        ASSERT_TRUE(WaitFor([&] { return updates_ == 1; }));
        world_.RunFrame(Seconds(0));  // the timer's first tick
    }

    std::size_t LogicGets() const { return server_.ReceivedOfType("logic.get").size(); }
    // Runs the main thread (where replies and pushes are handled) until the server has `count`.
    bool WaitForGets(std::size_t count) {
        return WaitFor([&] { return LogicGets() >= count; });
    }
    // Moves the clock on in whole seconds, running the main thread after each.
    void Seconds_(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            world_.clock().Advance(1000ms);
            world_.RunFrame(Seconds(0));
        }
    }
    std::vector<std::int32_t> NodeIds() const {
        std::vector<std::int32_t> ids;
        for (const auto& [id, node] : manager_->Nodes()) ids.push_back(id);
        return ids;
    }

    Peers::Account account_;
    TempFolder builtin_;
    std::shared_ptr<LogicNode::LogicTable> table_;
    std::shared_ptr<BrivoCommunicator> comm_;
    std::shared_ptr<LogicManager> manager_;
    int updates_ = 0;
};

TEST_F(LogicManagerTest, FirstFillJoinsTheTableAndTheTimerRunsDownToAForcedRequest) {
    StartFilled({GameServerCore::LogicTree(1, 7, {GameServerCore::LogicVar("wins", "", 2, 5),
                                                  GameServerCore::LogicVar("", "timer", 3),
                                                  GameServerCore::LogicVar("other", "unknown", 1)}),
                 GameServerCore::LogicTree(2, 9), GameServerCore::LogicTree(3, 99)});
    const auto sent = server_.LastOfType("logic.get");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->Data()->Keys().at(0), "noDump");
    EXPECT_EQ(sent->Data()->Find("noDump")->AsBool(), std::optional<bool>(false));
    EXPECT_THAT(NodeIds(), ElementsAre(7, 9, 99));

    auto seven = manager_->GetNodeById(7);
    ASSERT_NE(seven->tree(), nullptr);
    EXPECT_EQ(seven->tree()->id, 1);
    ASSERT_NE(seven->vars(), nullptr);
    ASSERT_EQ(seven->vars()->size(), 2u);  // by name, then by check type; "other" matches nothing
    EXPECT_NE(std::dynamic_pointer_cast<BrivoTableLogicNodeVarCounter>(seven->vars()->at(0).var), nullptr);
    EXPECT_EQ(seven->vars()->at(0).value, 2);
    EXPECT_EQ(seven->vars()->at(0).maxValue, 5);
    EXPECT_NE(std::dynamic_pointer_cast<BrivoTableLogicNodeVarTimer>(seven->vars()->at(1).var), nullptr);
    EXPECT_FALSE(seven->isTimeout());
    // The server's timer (3) replaced the table's (600); the first tick came at once.
    EXPECT_EQ(seven->timeleft, 2);
    EXPECT_EQ(manager_->GetNodeById(9)->timeleft, -1);
    // A node the table does not know is held without its table parts.
    auto unknown = manager_->GetNodeById(99);
    EXPECT_EQ(unknown->tree(), nullptr);
    EXPECT_EQ(unknown->vars(), nullptr);
    EXPECT_TRUE(world_.log().Contains("[LogicNode] Table node not found. id = 99"));
    // Both trees carry "daily": the later node of the reply holds it.
    EXPECT_EQ(manager_->GetTaggedNode("daily"), manager_->GetNodeById(9));
    EXPECT_EQ(manager_->GetTaggedNode("main"), seven);

    Seconds_(1);
    EXPECT_EQ(seven->timeleft, 1);
    Settle();
    EXPECT_EQ(LogicGets(), 1u);
    // From now on the server reports no timer of its own: the node stays at 0.
    server_.SetLogicTrees(account_.id, {GameServerCore::LogicTree(1, 7), GameServerCore::LogicTree(2, 9)});
    Seconds_(1);
    EXPECT_EQ(seven->timeleft, 0);
    ASSERT_TRUE(WaitForGets(2));
    Seconds_(3);
    Settle();
    EXPECT_EQ(LogicGets(), 2u);  // a node at 0 is not counted again
    EXPECT_EQ(seven->timeleft, 0);
    EXPECT_EQ(updates_, 2);
}

TEST_F(LogicManagerTest, AFirstReplyThatRepeatsANodeIdStopsThereAndRaisesNothing) {
    server_.SetLogicTrees(account_.id, {GameServerCore::LogicTree(1, 7), GameServerCore::LogicTree(2, 9),
                                        GameServerCore::LogicTree(3, 7), GameServerCore::LogicTree(2, 10)});
    comm_ = StartLoggedIn();
    manager_ = LogicManager::Create(Dispatcher::Main());
    manager_->LogicUpdated.Add(LogicManager::LogicUpdatedHandler::Make(
        this, nullptr, [this](const LogicManager::NodeMap&) { ++updates_; }));
    manager_->Attach(table_, comm_);
    ASSERT_TRUE(WaitFor([&] { return world_.log().Contains("node id 7 occurs twice in one reply"); }));
    EXPECT_THAT(NodeIds(), ElementsAre(7, 9));
    EXPECT_EQ(updates_, 0);
    EXPECT_FALSE(manager_->SecondsTimerRunning());
}

TEST_F(LogicManagerTest, UnforcedRequestsAreHeldBackThirtySecondsAfterTheLastCountedOne) {
    StartFilled({GameServerCore::LogicTree(2, 9)});
    // The reply cleared the time of the last request, but the reference clock started less than
    // 30 s ago.
    manager_->RequestLogicGet(false);
    Settle();
    EXPECT_EQ(LogicGets(), 1u);

    server_.HoldReplies("logic.get", 10);
    Seconds_(31);
    manager_->RequestLogicGet(false);
    ASSERT_TRUE(WaitForGets(2));
    Seconds_(2);
    manager_->RequestLogicGet(false);  // 2 s after a counted request
    Settle();
    EXPECT_EQ(LogicGets(), 2u);
    manager_->RequestLogicGet(true);  // always goes, and the 30 s start again
    ASSERT_TRUE(WaitForGets(3));
    Seconds_(29);
    manager_->RequestLogicGet(false);
    Settle();
    EXPECT_EQ(LogicGets(), 3u);
    Seconds_(1);
    manager_->RequestLogicGet(false);
    ASSERT_TRUE(WaitForGets(4));
}

TEST_F(LogicManagerTest, MergesKeepTheHeldNodesAddNewOnesAndDropTheMissing) {
    StartFilled({GameServerCore::LogicTree(1, 7), GameServerCore::LogicTree(2, 9)});
    auto seven = manager_->GetNodeById(7);
    EXPECT_EQ(seven->timeleft, 599);

    // Node 7 comes again with new values, 9 is gone, 10 is new, an id below 1 is skipped.
    server_.SetLogicTrees(account_.id, {GameServerCore::LogicTree(2, 10), GameServerCore::LogicTree(1, 7,
                                        {GameServerCore::LogicVar("wins", "counter", 4, 5)}),
                                        GameServerCore::LogicTree(4, 0)});
    Seconds_(1);
    manager_->RequestLogicGet(true);
    ASSERT_TRUE(WaitFor([&] { return updates_ == 2; }));
    EXPECT_THAT(NodeIds(), ElementsAre(7, 10));
    EXPECT_EQ(manager_->GetNodeById(7), seven);  // the same object, with the new variables
    ASSERT_NE(seven->vars(), nullptr);
    EXPECT_EQ(seven->vars()->at(0).value, 4);
    EXPECT_EQ(seven->timeleft, 598);  // no timer among them: the countdown goes on
    EXPECT_EQ(manager_->GetTaggedNode("daily"), seven);  // 7 came later than 10 this time

    // An "ok" reply without a "logic" array empties the copy and still tells the subscribers.
    server_.SetTypeHandler("logic.get", [](int, std::int64_t, const Peers::GameValue&) { return Peers::TypeReply{}; });
    Seconds_(1);
    manager_->RequestLogicGet(true);
    ASSERT_TRUE(WaitFor([&] { return updates_ == 3; }));
    EXPECT_TRUE(manager_->Nodes().empty());
}

TEST_F(LogicManagerTest, AServerThatKeepsAnsweringAnExpiredTimerIsAskedAtMostOnceASecond) {
    StartFilled({GameServerCore::LogicTree(1, 7)});
    server_.SetLogicTrees(account_.id, {GameServerCore::LogicTree(1, 7, {GameServerCore::LogicVar("", "timer", 0)})});

    manager_->RequestLogicGet(true);  // within a second of the first request: waits for it
    Settle();
    EXPECT_EQ(LogicGets(), 1u);
    for (std::size_t second = 2; second <= 4; ++second) {
        Seconds_(1);
        ASSERT_TRUE(WaitForGets(second));
        Settle();  // the answer (timer 0) asks again, but not before the next second
        EXPECT_EQ(LogicGets(), second);
    }
    EXPECT_EQ(updates_, 1);  // a merge that asks again raises nothing
}

TEST_F(LogicManagerTest, ExitPushesAndIncrementsAskAgain) {
    StartFilled({GameServerCore::LogicTree(1, 7)});
    std::vector<std::pair<std::shared_ptr<LogicNode>, BrivoListPtr>> exits;
    manager_->ExitNode.Add(LogicManager::ExitNodeHandler::Make(
        this, nullptr, [&](const std::shared_ptr<LogicNode>& node, const BrivoListPtr& results) {
            exits.emplace_back(node, results);
        }));

    Seconds_(1);
    server_.PushLogicExitNode(7, {Peers::GameValue::Map({{"type", "coins"}})});
    ASSERT_TRUE(WaitFor([&] { return exits.size() == 1; }));
    EXPECT_EQ(exits[0].first, manager_->GetNodeById(7));
    ASSERT_NE(exits[0].second, nullptr);
    EXPECT_EQ(exits[0].second->size(), 1u);
    ASSERT_TRUE(WaitForGets(2));

    Seconds_(1);
    server_.PushLogicExitNode(55);
    ASSERT_TRUE(WaitFor([&] { return exits.size() == 2; }));
    EXPECT_EQ(exits[1].first, nullptr);
    ASSERT_TRUE(WaitForGets(3));

    Seconds_(1);
    BrivoApiBase::CreateRequest("logic.incVar", BrivoObject::Create({{"name", "wins"}}))->Request(nullptr);
    ASSERT_TRUE(WaitForGets(4));
}

TEST_F(LogicManagerTest, DisposeLeavesTheCommunicatorAndATickAlreadyPostedDoesNothing) {
    StartFilled({GameServerCore::LogicTree(1, 7, {GameServerCore::LogicVar("", "timer", 10)})});
    EXPECT_EQ(manager_->GetNodeById(7)->timeleft, 9);
    // Dispose and attach again at once: the old timer's next tick is already posted.
    manager_->Dispose();
    EXPECT_TRUE(manager_->Nodes().empty());
    EXPECT_FALSE(manager_->SecondsTimerRunning());
    Seconds_(1);
    manager_->Attach(table_, comm_);
    ASSERT_TRUE(WaitFor([&] { return updates_ == 2; }));
    world_.RunFrame(Seconds(0));
    auto seven = manager_->GetNodeById(7);
    EXPECT_EQ(seven->timeleft, 9);
    Seconds_(3);
    EXPECT_EQ(seven->timeleft, 6);  // one timer, one step a second

    manager_->Dispose();
    manager_->Dispose();
    server_.PushLogicExitNode(7);
    Seconds_(2);
    Settle();
    EXPECT_EQ(LogicGets(), 2u);
    EXPECT_EQ(updates_, 2);
}

}  // namespace
}  // namespace Corvel::Brivo
