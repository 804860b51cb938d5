/*
 * Checks how long the game API and its modules live: from Initialize until Dispose or the
 * destruction of the communicator. The BrivoApiLifeTest cases work on the static API and the
 * single communicator directly, so their state is process-wide and the fixture has to clear it
 * after each test. The last case runs on the ApiTest fixture, whose sender records requests so
 * that they can be answered by hand after the modules are gone.
 */
#include "backend/api/BrivoApi.h"

#include "backend/api/testing/ApiTestSupport.h"
#include "backend/session/BrivoCommunicatorRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Corvel::Brivo {
namespace {

using Testing::ApiTest;
using Testing::Json;

class BrivoApiLifeTest : public ::testing::Test {
protected:
    void SetUp() override { EngineLog::SetEcho(false); }
    // Runs after every case, including those that have already disposed the API or never started
    // it, so both calls must tolerate having nothing to release.
    void TearDown() override {
        BrivoApi::Dispose();
        BrivoCommunicator::DestroyInstance();
    }
    // Joined with "or", so a false result proves that all seven modules are gone. A true result
    // proves only one, which is why the check after Initialize joins them with "and".
    static bool AnyModule() {
        return BrivoApi::Action() || BrivoApi::UserAttr() || BrivoApi::Vars() || BrivoApi::Leaderboard() ||
               BrivoApi::Tables() || BrivoApi::LogicManager() || BrivoApi::CalendarManager();
    }
};

// Renders an entry as its type, followed by a space and its JSON when it has data. This lets one
// vector comparison check order, duplicates and the data filter of action.run together.
std::vector<std::string> Describe(const std::vector<BrivoRequestDescriptor>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.MessageType.value_or("<none>") + (e.Data ? " " + e.Data->ToJSONString() : ""));
    return out;
}

TEST_F(BrivoApiLifeTest, ModulesExistOnlyBetweenInitializeAndDispose) {
    EXPECT_FALSE(AnyModule());
    BrivoApi::Initialize();
    EXPECT_TRUE(BrivoApi::Action() && BrivoApi::UserAttr() && BrivoApi::Vars() && BrivoApi::Leaderboard() &&
                BrivoApi::Tables() && BrivoApi::LogicManager() && BrivoApi::CalendarManager());
    EXPECT_TRUE(BrivoApi::UserAttr()->UserAttributes());
    EXPECT_FALSE(BrivoApi::LogicManager()->Attached());  // until the logic table has loaded
    EXPECT_EQ(BrivoApi::CalendarManager()->ServerTimeZone().BaseUtcOffset, std::chrono::hours(3));
    BrivoApi::Dispose();
    EXPECT_FALSE(AnyModule());
}

TEST_F(BrivoApiLifeTest, InitializeTwiceCreatesOnceAndRegistersTheSixteenMergeableTypesOnce) {
    BrivoApi::Initialize();
    // Both pointers are kept to compare identity: a second Initialize that rebuilt the modules
    // would otherwise pass unnoticed.
    auto action = BrivoApi::Action();
    auto attributes = BrivoApi::UserAttr()->UserAttributes();
    BrivoApi::Initialize();
    EXPECT_EQ(BrivoApi::Action(), action);
    EXPECT_EQ(BrivoApi::UserAttr()->UserAttributes(), attributes);

    const std::vector<std::string> expected{
        "attr.get",   "attr.getAll", "attr.getMulti",   "attr.getPrivate",   "attr.getPublic", "badge.get",
        "logic.get",  "vars.getAll", "leaderboard.get", "leaderboard.place", "chat.last",      "clan.last",
        "clan.get",   "clan.info",   "clan.search",     R"(action.run {"actionID":"champ.get"})"};
    auto communicator = BrivoCommunicator::Instance();
    EXPECT_EQ(Describe(communicator->MergeableRequestTypes), expected);

    // Released and made again for the same communicator: still one set.
    BrivoApi::Dispose();
    BrivoApi::Initialize();
    EXPECT_EQ(Describe(communicator->MergeableRequestTypes), expected);
    EXPECT_NE(BrivoApi::Action(), action);
}

TEST_F(BrivoApiLifeTest, TheCommunicatorsDestructionDisposesTheApi) {
    BrivoApi::Initialize();
    // The communicator goes first here, without a call to Dispose, so the modules can only have
    // been released by its destruction.
    BrivoCommunicator::DestroyInstance();
    EXPECT_FALSE(BrivoApi::IsInitialized());
    EXPECT_FALSE(AnyModule());
    // A new communicator starts a new game API with fresh state.
    BrivoApi::Initialize();
    EXPECT_FALSE(BrivoApi::UserAttr()->Initialized());
    EXPECT_EQ(BrivoCommunicator::Instance()->MergeableRequestTypes.size(), 16u);
}

// Reaching for the communicator through Instance during disposal would create one just to clean it
// up.
TEST_F(BrivoApiLifeTest, DisposeWithoutACommunicatorCreatesNone) {
    BrivoApi::Dispose();
    EXPECT_FALSE(BrivoCommunicator::InstanceInitialized());
}

TEST_F(BrivoApiLifeTest, RequestsGoToTheRequestLayerWhenNoOneReplacedIt) {
    BrivoApi::Initialize();
    auto communicator = BrivoCommunicator::Instance();
    // Not logged in: with waiting allowed the request is made and waits for the login.
    ASSERT_TRUE(BrivoApi::Leaderboard()->Get("levelsFinished", 81, 80, true, false, 0, nullptr));
    ASSERT_EQ(communicator->Requests().size(), 1u);
    const auto& request = communicator->Requests().front();
    EXPECT_EQ(request->MessageType(), "leaderboard.get");
    // The false and 0 arguments of the call leave no key in the data; only the four listed entries
    // are sent.
    EXPECT_EQ(request->Data()->ToJSONString(), R"({"boardID":"levelsFinished","minPlace":81,"limit":80,"getSelf":true})");

    // With waiting forbidden and no login, the request is refused: the call returns false, the
    // queue stays at one entry and the callback is not run.
    communicator->AllowRequestsToWaitForLogin = false;
    int calls = 0;
    EXPECT_FALSE(BrivoApi::Action()->ChampGet([&](auto&&...) { ++calls; }));
    EXPECT_EQ(communicator->Requests().size(), 1u);
    EXPECT_EQ(calls, 0);
}

TEST_F(ApiTest, RepliesAfterDisposeAreDroppedWithoutTouchingTheReleasedModules) {
    int calls = 0;
    BrivoApi::UserAttr()->GetAll([&](auto&&...) { ++calls; });
    BrivoApi::Vars()->GetAll([&](auto&&...) { ++calls; });
    BrivoApi::Action()->ChampGet([&](auto&&...) { ++calls; });
    // A weak pointer, because a shared one would itself keep the attributes alive and the expiry
    // check below would fail.
    std::weak_ptr<UserAttributes> attributes = BrivoApi::UserAttr()->UserAttributes();
    BrivoApi::Dispose();
    EXPECT_TRUE(attributes.expired());
    // The recorded handlers outlive Dispose, so each of the three still has to cope with a reply
    // that arrives late.
    for (const auto& sent : sender.sent) sent.Answer("ok", Json(R"({"data":[{"key":"money","val":1}]})"));
    EXPECT_EQ(calls, 0);
    // The released attribute copy no longer hears pushes.
    Push("attr.changed", Json(R"({"list":[{"key":"money","val":2}]})"));
}

}  // namespace
}  // namespace Corvel::Brivo
