/*
 * Checks how UserData combines values saved on the device with those of the server, and which
 * requests result. A test writes its saved values before it first asks for UserData::Instance(),
 * calls StartApi if requests matter, lets the server's attributes in with Arrive and then merges
 * with Refresh. The position of Arrive is often the point of the test, since changes made before
 * it must not be sent. The saved values, the scripted random source and the recorded requests come
 * from the fixture and are what the expectations read.
 */
#include "backend/api/UserData.h"

#include "backend/api/GameState.h"
#include "backend/api/PersistentTestSupport.h"
#include "backend/session/BrivoAuthCommunicator.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Corvel {
namespace {

using Brivo::BrivoCommunicator;

class UserDataTest : public Testing::SavedValuesFixture {
protected:
    static void SetUserId(int id) { BrivoCommunicator::Instance()->Auth()->SetUserID(id); }
    // Gives the empty list a type, so that it can be compared with the recorded requests inside
    // EXPECT_EQ.
    std::vector<std::string> NoStrings() const { return {}; }
};

TEST_F(UserDataTest, FirstStartWithoutTheGameApi) {
    SetUserId(42);
    // Queued before the instance is first asked for, so that the draw of the default avatar takes
    // this 4.
    world.random().PushInt(4);
    UserData& data = *UserData::Instance();
    EXPECT_EQ(data.chestWinCount(), 0);
    EXPECT_EQ(data.chestWinKeysCount(), 0);
    EXPECT_EQ(data.wheelSpinsCount().GetValue(), 0);
    EXPECT_EQ(data.wheelSpinsCount().PrefsKey(), "wheelSpinsCount");
    EXPECT_EQ(data.avatarID().GetValue(), 4);
    EXPECT_EQ(world.prefs().GetInt("avatarID"), 4);
    EXPECT_EQ(data.avatarID().ConflictResolution, PersistentInt::ResolutionMode::Local);

    // The default name is stored once the user id is known, and then stays.
    EXPECT_EQ(data.GetUserName(), "User 42");
    EXPECT_EQ(world.prefs().GetString("Persistant_userName", "absent"), "User 42");
    // A different id must not rename the player: the name made for 42 is already stored and is
    // returned again.
    SetUserId(43);
    EXPECT_EQ(data.GetUserName(), "User 42");

    data.chestWinCount(2);
    data.chestWinKeysCount(1);
    EXPECT_EQ(world.prefs().GetInt("chestWinCount"), 2);
    EXPECT_EQ(analytics->Property("chestWinKeysCount"), "1");
    EXPECT_EQ(analytics->Property("avatarID"), "4");
    // The user name is expected to be absent from the analytics properties, unlike the avatar and
    // the chest counters.
    EXPECT_EQ(analytics->Property("userName"), std::nullopt);
    EXPECT_TRUE(sender.sent.empty());
}

TEST_F(UserDataTest, TheDefaultAvatarIsDrawnFromOneToFive) {
    // The scripted source clamps into the range asked for, so the extremes show its bounds.
    for (auto [drawn, expected] : {std::pair{0, 1}, {9, 5}, {3, 3}}) {
        // A saved avatar would win over the draw, so the one from the previous round has to go
        // first.
        world.prefs().DeleteKey("avatarID");
        world.random().PushInt(drawn);
        UserData* data = UserData::Instance();
        EXPECT_EQ(data->avatarID().GetValue(), expected) << drawn;
        // Ends this instance, so that the next round's Instance() makes a new one and draws again.
        GameObject::Destroy(&data->gameObject());
    }
    // A stored avatar wins over the draw.
    world.prefs().SetInt("avatarID", 0);
    world.random().PushInt(2);
    EXPECT_EQ(UserData::Instance()->avatarID().GetValue(), 0);
}

TEST_F(UserDataTest, BlankNamesAreNeitherStoredNorSent) {
    StartApi();
    Arrive();
    UserData& data = *UserData::Instance();
    // The three blanks are no name at all, an empty name and one of white space only.
    for (const std::optional<std::string>& blank :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("  \t ")}) {
        data.SetUserName(blank);
        EXPECT_EQ(world.prefs().GetString("Persistant_userName", "absent"), "absent");
    }
    data.Refresh();
    EXPECT_EQ(SentNames(), NoStrings());
    // The generated name is returned to the caller but not sent, as the next check shows.
    EXPECT_EQ(data.GetUserName(), "User 0");  // user id not known
    EXPECT_EQ(SentNames(), NoStrings());

    data.SetUserName("Ann");
    EXPECT_EQ(data.GetUserName(), "Ann");
    EXPECT_EQ(world.prefs().GetString("Persistant_userName"), "Ann");
    // One request in total: setting the name sends it, and reading it back adds nothing.
    EXPECT_EQ(SentNames(), std::vector<std::string>{"Ann"});
}

TEST_F(UserDataTest, EveryRefreshAfterTheArrivalSendsTheStoredName) {
    world.prefs().SetString("Persistant_userName", "Ann");
    StartApi();
    UserData& data = *UserData::Instance();
    // This refresh comes before the arrival, so the stored name has to stay on the device.
    data.Refresh();
    EXPECT_EQ(SentNames(), NoStrings());  // the attributes have not arrived
    Arrive();
    data.Refresh();
    // The server's name here is the generated one, so the rule pushes "Ann" and the store again.
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"Ann", "Ann"}));
    data.Refresh();
    // The second refresh after the arrival sends the name twice more, which makes 2 + 2 = 4.
    EXPECT_EQ(SentNames().size(), 4u);
    EXPECT_EQ(data.GetUserName(), "Ann");
}

// The avatar is resolved in favour of the device and not by size: the stored 0 beats the server's
// 3 and is sent to replace it.
TEST_F(UserDataTest, TheSocialPictureAvatarIsKeptAndPushed) {
    world.prefs().SetInt("avatarID", 0);
    StartApi();
    Arrive({{"avatarID", 3}});
    UserData& data = *UserData::Instance();
    data.Refresh();
    EXPECT_EQ(data.avatarID().GetValue(), 0);
    EXPECT_EQ(Attributes().avatarID(), 0);
    EXPECT_EQ(SentSets(), std::vector<std::string>{"avatarID=0"});
}

// Here the larger value wins. For wheelSpinsCount the stored 4 beats 2 and is sent; for
// offersLevelsPassed the server's 6 beats 1 and needs no request, since the server has it already.
TEST_F(UserDataTest, SavedCountersTakeTheLargerValueAndPushIt) {
    world.prefs().SetInt("wheelSpinsCount", 4);
    world.prefs().SetInt("offersLevelsPassed", 1);
    StartApi();
    Arrive({{"wheelSpinsCount", 2}, {"offersLevelsPassed", 6}});
    UserData& data = *UserData::Instance();
    data.Refresh();
    EXPECT_EQ(data.wheelSpinsCount().GetValue(), 4);
    EXPECT_EQ(data.offersLevelsPassed().GetValue(), 6);
    // This counter was neither stored nor in the reply, so it goes from 0 to 1, and the change is
    // sent without another refresh.
    data.wheelLevelsPassed().Increase();
    EXPECT_EQ(SentSets("wheelSpinsCount"), std::vector<std::string>{"wheelSpinsCount=4"});
    EXPECT_EQ(SentSets("offersLevelsPassed"), NoStrings());
    EXPECT_EQ(SentSets("wheelLevelsPassed"), std::vector<std::string>{"wheelLevelsPassed=1"});
}

// Chest counters: stored count x server count, refreshed once before the attributes arrive and
// once after.
struct ChestCase {
    // Serves as the test's name suffix as well as its printed form, so it must be unique and made
    // of letters, digits or underscores.
    const char* label;
    // None leaves the key out of the saved values, which is read as 0.
    std::optional<int> stored;
    std::optional<int> server;  // none: the reply does not carry the key
    int expected;
    // The chestWinCount requests expected after the arrival; the list stays the same after one
    // more refresh.
    std::vector<std::string> sent;
};

// GoogleTest finds this by argument-dependent lookup and prints the label in place of the raw
// bytes of the case.
void PrintTo(const ChestCase& c, std::ostream* os) { *os << c.label; }

class ChestCounters : public UserDataTest, public ::testing::WithParamInterface<ChestCase> {};

TEST_P(ChestCounters, RefreshTakesTheLargerCountAndSendsItOnlyAfterTheArrival) {
    const ChestCase& c = GetParam();
    if (c.stored) world.prefs().SetInt("chestWinCount", *c.stored);
    StartApi();
    UserData& data = *UserData::Instance();
    // Refreshing before the arrival must leave the stored count alone and send nothing, whatever
    // the case.
    data.Refresh();
    EXPECT_EQ(data.chestWinCount(), c.stored.value_or(0));
    EXPECT_EQ(SentSets(), NoStrings()) << "nothing may be sent before the server's counts are known";
    EXPECT_EQ(Attributes().chestWinCount(), 0);

    if (c.server) Arrive({{"chestWinCount", *c.server}});
    else Arrive();
    data.Refresh();
    EXPECT_EQ(data.chestWinCount(), c.expected);
    EXPECT_EQ(world.prefs().GetInt("chestWinCount"), c.expected);
    EXPECT_EQ(analytics->Property("chestWinCount"), std::to_string(c.expected));
    EXPECT_EQ(SentSets("chestWinCount"), c.sent);
    // A repeated refresh finds both sides equal and must not send the count again.
    data.Refresh();
    EXPECT_EQ(SentSets("chestWinCount"), c.sent);
}

// A request is expected just where the stored count exceeds the server's: 5 against 3 sends 5, 3
// against 5 sends nothing, and a key missing from the reply counts as lower than the stored 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChestCounters,
    ::testing::Values(ChestCase{"ServerLarger", 3, 5, 5, {}},
                      ChestCase{"StoredLarger", 5, 3, 5, {"chestWinCount=5"}},
                      ChestCase{"ReplyWithoutTheKey", 5, std::nullopt, 5, {"chestWinCount=5"}},
                      ChestCase{"NothingStored", std::nullopt, 2, 2, {}},
                      ChestCase{"Equal", 4, 4, 4, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UserDataTest, ChestCounterChangesAreSentOnceTheAttributesAreIn) {
    StartApi();
    UserData& data = *UserData::Instance();
    // Set before the arrival, so this 3 is not sent.
    data.chestWinKeysCount(3);
    EXPECT_EQ(SentSets(), NoStrings());
    Arrive({{"chestWinKeysCount", 1}});
    data.chestWinKeysCount(4);
    // Setting the same value again adds no request, hence a single chestWinKeysCount=4 below.
    data.chestWinKeysCount(4);
    data.chestWinCount(1);
    EXPECT_EQ(SentSets(), (std::vector<std::string>{"chestWinKeysCount=4", "chestWinCount=1"}));
}

TEST_F(UserDataTest, ALaterInstanceStartsWithFreshValues) {
    StartApi();
    Arrive({{"wheelSpinsCount", 8}});
    UserData* first = UserData::Instance();
    first->Refresh();
    // An assertion that stops the test, because the checks on the second instance mean little
    // unless the first had really taken a server value.
    ASSERT_TRUE(first->wheelSpinsCount().ServerValueInitialized());
    GameObject::Destroy(&first->gameObject());

    UserData* second = UserData::Instance();
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->wheelSpinsCount().ValueInitialized());
    EXPECT_FALSE(second->wheelSpinsCount().ServerValueInitialized());
    // The 8 that the first instance took from the server is still there for the second, although
    // its initialised flags start out false.
    EXPECT_EQ(second->wheelSpinsCount().GetValue(), 8);
    EXPECT_EQ(UserData::Instance(), second);
}

TEST_F(UserDataTest, TheGameStateRecordStaysOnItsObject) {
    auto& holder = world.engine().CreateObject("State").AddComponent<GameStateObject>();
    holder.gameState = GameState{7, 1, 2};
    // One frame passes between writing the record and reading it, to show that running the engine
    // does not reset it.
    world.RunFrames(1);
    EXPECT_EQ(holder.gameState.currentLevel, 7);
}

}  // namespace
}  // namespace Corvel
