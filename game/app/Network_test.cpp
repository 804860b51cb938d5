#include "game/app/Network.h"

#include "backend/api/BrivoApi.h"
#include "backend/api/testing/ApiTestSupport.h"
#include "backend/transport/BrivoConfig.h"
#include "game/app/Currency.h"
#include "game/app/Server.h"
#include "game/app/UserDataConflictResolver.h"
#include "game/app/testing/RemoteConfigTestSupport.h"
#include "game/app/testing/ServerTestSupport.h"
#include "game/app/TestLogic.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/sdk/RecordingProductAnalytics.h"
#include "platform/sdk/RecordingSocialSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Testing {
namespace {

using Brivo::BrivoApi;
using Brivo::Testing::Json;

// A conflict popup with its two buttons (first: the higher level, second: the other side).
PopupTemplate ConflictPopup(const std::string& name) {
    return PopupTemplate(name, [](Popup& popup) {
        // Creation order is the button index: GetButton(1) in the menu test presses "Second".
        GameObject::Create("First", &popup.gameObject()).AddComponent<Button>();
        GameObject::Create("Second", &popup.gameObject()).AddComponent<Button>();
    });
}

// Fixture for the tests below; world_, remote_ and recorder_ come from the base. Members are built
// before the constructor body runs and destroyed after the destructor body, so the recorders
// outlive the time in which they are the shared SDKs.
class NetworkTest : public RemoteConfigTest {
protected:
    NetworkTest() {
        Sdk::SocialSdk::SetShared(social_);
        Sdk::ProductAnalytics::SetShared(analytics_);
        // The remote configuration is scripted before BrivoApi::Initialize, with a fetch state of
        // NEVER.
        remote_->ScriptCheck(Sdk::DependencyStatus::Available, Sdk::RecordingRemoteConfig::NEVER);
        BrivoApi::Initialize();
    }
    ~NetworkTest() override {
        // Tests store lambdas here that capture locals of a test body which has ended by now, so
        // they are dropped before anything else is torn down.
        Network::Services() = {};
        BrivoApi::Dispose();
        Brivo::BrivoCommunicator::DestroyInstance();
        Sdk::ProductAnalytics::SetShared(nullptr);
        Sdk::SocialSdk::SetShared(nullptr);
    }

    // Sets both halves of the login state: true gives an initialised SDK with a token, false
    // clears the two together.
    void FacebookLoggedIn(bool loggedIn) {
        social_->SetInitialized(loggedIn);
        social_->SetLoggedIn(loggedIn ? std::optional(Sdk::SocialAccessToken{"fb-7", "secret-token"}) : std::nullopt);
    }
    // The server's "attr.getAll" reply with these attributes arrives.
    void Arrive(const std::string& attributes) {
        // UpdateUserData must send its request as the last message, because the answer goes to
        // sender_.Last(). A failing ASSERT leaves only this helper; the calling test goes on.
        server_.UpdateUserData();
        ASSERT_EQ(sender_.Last().type, "attr.getAll");
        sender_.Last().Answer("ok", Json(R"({"data":[)" + attributes + "]}"));
    }
    // The value is written as a bare JSON number: Attr("money", 80) gives
    // {"key":"money","val":80}.
    static std::string Attr(const char* key, int value) {
        return std::string(R"({"key":")") + key + R"(","val":)" + std::to_string(value) + "}";
    }
    // The server counts levels one higher than the device stores them, so Levels(5, 5) agrees with
    // LocalLevels(4, 4). Money is part of the reply even when the caller leaves it at 0.
    static std::string Levels(int current, int trueLevel, int money = 0) {
        return Attr("currentLevel", current) + "," + Attr("trueLevel", trueLevel) + "," + Attr("money", money);
    }
    // The attribute writes sent since `from`, as "key=value".
    std::vector<std::string> SetsSince(std::size_t from) const {
        // Other message types are skipped, so `from` may be taken before an Arrive, whose own
        // "attr.getAll" does not show up in the list.
        std::vector<std::string> out;
        for (std::size_t i = from; i < sender_.sent.size(); ++i)
            if (sender_.sent[i].type == "attr.set")
                out.push_back(sender_.sent[i].data->SafeGetString("key", "") + "=" +
                              sender_.sent[i].data->SafeGetString("val", ""));
        return out;
    }
    // Writes straight to the store. The second key differs by side: "trueCurrentLevel" on the
    // device, "trueLevel" on the server.
    void LocalLevels(int level, int trueLevel) {
        world_.prefs().SetInt("currentLevel", level);
        world_.prefs().SetInt("trueCurrentLevel", trueLevel);
    }
    // Both templates have the same two buttons, so a test can press by index whichever of them is
    // shown.
    UserDataConflictResolver& AddConflictPopup() {
        auto& resolver = world_.engine().CreateObject("Resolver").AddComponent<UserDataConflictResolver>();
        resolver.merge1Popup = ConflictPopup("Merge1");
        resolver.merge2Popup = ConflictPopup("Merge2");
        return resolver;
    }

    Brivo::Testing::RecordingSender sender_;
    std::shared_ptr<Sdk::RecordingSocialSdk> social_ = std::make_shared<Sdk::RecordingSocialSdk>(recorder_);
    std::shared_ptr<Sdk::RecordingProductAnalytics> analytics_ =
        std::make_shared<Sdk::RecordingProductAnalytics>(recorder_);
    CaughtReports reports_;
    // Instance() is dereferenced while the members are built, so both objects must be available
    // before this fixture's own BrivoApi::Initialize call.
    Server& server_ = *Server::Instance();
    Network& network_ = *Network::Instance();
};

// ---- the progress decision

struct ProgressCase {
    const char* label;
    bool secondUpdate;  // an earlier update in this run set the previous player id
    bool idChanged;     // ... and the id changed since (a login into another account)
    bool facebook;
    // In the server's count, one above the stored local levels.
    int serverLevel, serverTrueLevel;
    int localLevel, localTrueLevel;
    std::optional<int> resolveLevel;  // the conflict kept aside, or none
    // The expected "attr.set" writes of the last update, in sending order and in the server's
    // count.
    std::vector<std::string> pushed;
};

// GoogleTest finds this by argument-dependent lookup and prints the label instead of the raw bytes
// of the struct.
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.label; }

class ProgressDecision : public NetworkTest, public ::testing::WithParamInterface<ProgressCase> {};

// Runs one or two updates and judges the last one. The outcome depends on whether an earlier
// update remembered a player id, whether that id has changed since, whether Facebook is logged in,
// and how the two sides' levels compare.
TEST_P(ProgressDecision, EitherKeepsAConflictOrPushesTheLocalLevels) {
    const ProgressCase& c = GetParam();
    FacebookLoggedIn(c.facebook);
    LocalLevels(c.localLevel, c.localTrueLevel);
    world_.prefs().SetString("id", "100");
    if (c.secondUpdate) {
        // One above the local levels means equal progress, so this reply only establishes the
        // previous id. With local 4/4 it is Levels(5, 5).
        Arrive(Levels(c.localLevel + 1, c.localTrueLevel + 1));
        if (c.idChanged) world_.prefs().SetString("id", "200");
    }
    // Taken after the preparing update, so that only the writes of the judged one are compared.
    const std::size_t before = sender_.sent.size();
    Arrive(Levels(c.serverLevel, c.serverTrueLevel));

    EXPECT_EQ(SetsSince(before), c.pushed);
    if (c.resolveLevel) {
        // "dataResolve" at 1 marks a conflict that still waits for the player's choice.
        EXPECT_EQ(world_.prefs().GetInt("dataResolve", -1), 1);
        EXPECT_EQ(world_.prefs().GetInt("resolveLevel", -1), *c.resolveLevel);
        // The kept levels are converted to the device's count: a server true level of 25 is stored
        // as 24.
        EXPECT_EQ(world_.prefs().GetInt("resolveTrueLevel", -1), c.serverTrueLevel - 1);
    } else {
        EXPECT_FALSE(world_.prefs().HasKey("resolveLevel"));
    }
    // The local progress itself is never changed by an update.
    EXPECT_EQ(world_.prefs().GetInt("currentLevel", -1), c.localLevel);
}

// The numbers show the offset of one. Local 12/15 against server 10/12 pushes 13/16. Server level
// 20 under another account is kept as 19. Server 5/9 against local 4/4 is the same level, since 5
// - 1 = 4, so no conflict is kept and only the differing true level is pushed, as 5. A server with
// 0/0 has no progress to offer and receives 5/5.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgressDecision,
    ::testing::Values(
        ProgressCase{"FirstUpdateLocalBehind", false, false, true, 10, 12, 4, 4, std::nullopt, {}},
        ProgressCase{"FirstUpdateLocalAhead", false, false, true, 10, 12, 12, 15, std::nullopt,
                     {"currentLevel=13", "trueLevel=16"}},
        ProgressCase{"FirstUpdateWithoutFacebook", false, false, false, 10, 12, 12, 15, std::nullopt, {}},
        ProgressCase{"AnotherAccount", true, true, true, 20, 25, 4, 4, 19, {}},
        ProgressCase{"AnotherAccountWithoutFacebook", true, true, false, 20, 25, 4, 4, std::nullopt, {}},
        ProgressCase{"SameAccountLocalBehind", true, false, true, 20, 25, 4, 4, std::nullopt, {}},
        ProgressCase{"AnotherAccountSameLevel", true, true, true, 5, 9, 4, 4, std::nullopt, {"trueLevel=5"}},
        ProgressCase{"AnotherAccountWithoutLevels", true, true, true, 0, 0, 4, 4, std::nullopt,
                     {"currentLevel=5", "trueLevel=5"}}));

// The wallet ends at the larger of the two amounts: 50 against 80 becomes 80, while 100 against 80
// stays 100.
TEST_F(NetworkTest, AKeptConflictRaisesTheWalletButNeverLowersIt) {
    FacebookLoggedIn(true);
    LocalLevels(4, 4);
    world_.prefs().SetString("id", "100");
    for (const auto& [wallet, money, after] : {std::tuple{50, 80, 80}, std::tuple{100, 80, 100}}) {
        Currency::Instance()->Set(wallet);
        // Each round goes back to the first id and to equal levels, so that the switch to "200" is
        // again a change of account with a conflict.
        world_.prefs().SetString("id", "100");
        Arrive(Levels(5, 5));
        world_.prefs().SetString("id", "200");
        Arrive(Levels(20, 25, money));
        EXPECT_EQ(Currency::Instance()->Count(), after) << "wallet " << wallet;
        // Clears the pending mark, so the next round starts without the conflict kept by this one.
        world_.prefs().DeleteKey("dataResolve");
    }
}

// Follows a conflict through its whole life: kept while outside the menu, offered by TryResolve
// inside it, settled by a button, then not offered again.
TEST_F(NetworkTest, AConflictIsOfferedInTheMenuAndTheChoiceIsStoredAndPushed) {
    FacebookLoggedIn(true);
    AddConflictPopup();
    bool inMenu = false;
    std::vector<std::pair<int, int>> setLevels;
    // Captured by reference, so setting inMenu later changes the answer without installing the
    // service again.
    Network::Services().InMenu = [&] { return inMenu; };
    Network::Services().SetLevels = [&](int level, int trueLevel) { setLevels.emplace_back(level, trueLevel); };
    int refreshed = 0;
    // Only the address matters: it identifies the handler for RemoveOwner at the end.
    struct Owner {} owner;
    Network::ProgressResolved.Add(Event<>::Make(&owner, nullptr, [&] { ++refreshed; }));

    LocalLevels(4, 4);
    world_.prefs().SetString("id", "100");
    Arrive(Levels(5, 5));
    world_.prefs().SetString("id", "200");
    Arrive(Levels(20, 25));
    EXPECT_EQ(world_.engine().FindFirstOfType<Popup>(), nullptr) << "not in the menu: kept for later";

    inMenu = true;
    network_.TryResolve();
    Popup* popup = world_.engine().FindFirstOfType<Popup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(network_.inResolve);
    world_.Advance(0.5);
    // Remembered just before the press, so the list below holds only what the choice itself sends.
    const std::size_t before = sender_.sent.size();
    ASSERT_TRUE(popup->GetButton(1)->Press());  // the lower level: the device's

    // The device's pair reaches the game once, still in the local count; the push further down
    // carries the same choice as 5/5.
    EXPECT_EQ(setLevels, (std::vector<std::pair<int, int>>{{4, 4}}));
    EXPECT_EQ(world_.prefs().GetInt("currentLevel", -1), 4);
    EXPECT_EQ(world_.prefs().GetInt("trueCurrentLevel", -1), 4);
    EXPECT_EQ(world_.prefs().GetInt("dataResolve", -1), 0);
    // The server holds 20/25 now: the device's levels go back to it.
    EXPECT_EQ(SetsSince(before), (std::vector<std::string>{"currentLevel=5", "trueLevel=5"}));
    EXPECT_FALSE(network_.inResolve);
    EXPECT_EQ(refreshed, 1);
    // The event is static and the handler captures `refreshed` by reference, so it has to go
    // before this test returns.
    Network::ProgressResolved.RemoveOwner(&owner);

    // Popups are counted rather than looked up, because the pressed one may still exist while it
    // hides.
    const std::size_t popups = world_.engine().FindAllOfType<Popup>(true).size();
    network_.TryResolve();
    EXPECT_EQ(world_.engine().FindAllOfType<Popup>(true).size(), popups) << "a resolved conflict is not offered again";
}

// "resolveLevel" is one below the server's level, so a stored 1 means server level 2 and is
// offered, while 0 and -3 are not.
TEST_F(NetworkTest, AStoredConflictIsOfferedOnlyForAServerLevelAboveOne) {
    AddConflictPopup();
    Network::Services().InMenu = [] { return true; };
    const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {-3, false}};
    for (const auto& [resolveLevel, offered] : cases) {
        world_.prefs().SetInt("dataResolve", 1);
        world_.prefs().SetInt("resolveLevel", resolveLevel);
        // An offered popup leaves this flag set when no button is pressed; resetting it lets the
        // next case be decided by its level alone.
        network_.inResolve = false;
        const std::size_t popups = world_.engine().FindAllOfType<Popup>(true).size();
        network_.TryResolve();
        EXPECT_EQ(world_.engine().FindAllOfType<Popup>(true).size(), popups + (offered ? 1 : 0)) << resolveLevel;
    }
}

// One negative number rejects the whole pair: neither the 3 beside -1 nor the 2 beside -5 is
// stored, handed to the game or pushed.
TEST_F(NetworkTest, NegativeChosenLevelsAreIgnored) {
    std::vector<std::pair<int, int>> setLevels;
    Network::Services().SetLevels = [&](int level, int trueLevel) { setLevels.emplace_back(level, trueLevel); };
    LocalLevels(6, 8);
    network_.ResolveUserDataConflictCallback(-1, 3);
    network_.ResolveUserDataConflictCallback(2, -5);
    EXPECT_TRUE(setLevels.empty());
    EXPECT_EQ(world_.prefs().GetInt("currentLevel", -1), 6);
    EXPECT_EQ(world_.prefs().GetInt("trueCurrentLevel", -1), 8);
    EXPECT_TRUE(SetsSince(0).empty());
}

// A "hasPaid" of 1 leaves the flag unwritten, so the -1 read back is just the default; 2 sets it
// to 1.
TEST_F(NetworkTest, ThePayerFlagFollowsTheServersPaidState) {
    for (const auto& [hasPaid, payer] : {std::pair{1, -1}, std::pair{2, 1}}) {
        // Without this, a flag left by the round before could pass for the result of this one.
        world_.prefs().DeleteKey("payer");
        Arrive(Attr("hasPaid", hasPaid));
        EXPECT_EQ(world_.prefs().GetInt("payer", -1), payer) << hasPaid;
    }
}

// ---- day counter

TEST_F(NetworkTest, TheDayCountsWholeDaysFromTheRegistration) {
    struct Case {
        std::int64_t now, regTS;
        int day;
        const char* date;
    };
    // Days are spans of 86400 seconds from the registration, counted from 1, not calendar days.
    // 86399 seconds after it is still day 1 although the UTC date has changed, and one second more
    // is day 2. In the last row 30 full days and 86399 seconds have passed, which gives day 31.
    // The date depends on the registration time alone.
    const Case cases[] = {{1700086399, 1700000000, 1, "2023-11-14"},
                          {1700086400, 1700000000, 2, "2023-11-14"},
                          {1709596800, 1709596800, 1, "2024-03-05"},
                          {1709683199 + 86400 * 30, 1709596800, 31, "2024-03-05"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Network::DaysSinceRegistration(c.now, c.regTS), c.day) << c.now;
        EXPECT_EQ(Network::RegistrationDate(c.regTS), c.date) << c.regTS;
    }
}

TEST_F(NetworkTest, AnUpdateWritesTheDayAndDateAndRefreshesTheAnalyticsFields) {
    // Three days and five seconds before the engine's clock: three whole days have passed, so the
    // day is 4. The extra seconds keep the value off the exact boundary.
    const auto regTS = std::chrono::duration_cast<std::chrono::seconds>(
                           world_.engine().UtcNow().time_since_epoch()).count() - 86400 * 3 - 5;
    Arrive(Levels(7, 7) + "," + Attr("regTS", static_cast<int>(regTS)));
    EXPECT_EQ(world_.prefs().GetInt("day", 0), 4);
    EXPECT_EQ(world_.prefs().GetString("installDate", ""), Network::RegistrationDate(regTS));
    EXPECT_EQ(reports_.Count("fields 7"), 1u);
    // Properties are recorded as JSON text, so an empty id reads as two quote marks.
    EXPECT_EQ(analytics_->Property("socialId"), "\"\"");
}

// If the absent time were taken as 0, the day would count from the epoch. The stored day and date
// stay as they were instead, a log line says why, and the analytics fields are still refreshed
// once.
TEST_F(NetworkTest, NoRegistrationTimeGivesNoDayCountSince1970) {
    world_.prefs().SetInt("day", 12);
    world_.prefs().SetString("installDate", "2024-01-02");
    Arrive(Levels(7, 7));  // no "regTS"
    EXPECT_EQ(world_.prefs().GetInt("day", 0), 12);
    EXPECT_EQ(world_.prefs().GetString("installDate", ""), "2024-01-02");
    EXPECT_EQ(reports_.Count("fields 7"), 1u);
    EXPECT_TRUE(world_.log().Contains("no registration time"));
}

// ---- writes

TEST_F(NetworkTest, PushDataSendsTypedAttributesOnChangeAndOthersEveryTime) {
    // Gives the level attribute a held value, so that pushing 3 is no change and pushing 4 is one.
    BrivoApi::UserAttr()->UserAttributes()->SetCurrentLevel(3);
    const std::size_t before = sender_.sent.size();
    Network::PushData("currentLevel", 3);     // held already
    Network::PushData("currentLevel", 4);
    Network::PushData("chestWinCount", 2);
    // Sent twice on purpose: this key is not compared with an earlier value, so both pushes go
    // out.
    Network::PushData("money", 10);
    Network::PushData("money", 10);
    // Text for a whole-number attribute is dropped with a log line, so it does not appear among
    // the writes.
    Network::PushData("trueLevel", "not a number");
    Network::PushData("facebookBlob", std::string(R"({"id":"1"})"));
    EXPECT_EQ(SetsSince(before), (std::vector<std::string>{"currentLevel=4", "chestWinCount=2", "money=10", "money=10",
                                                           R"(facebookBlob={"id":"1"})"}));
    EXPECT_TRUE(world_.log().Contains("\"trueLevel\" takes a whole number"));

    // It fits the wallet's push hook as it stands.
    Currency::Targets().PushData = Network::PushData;
    Currency::Instance()->Set(42);
    // The hook is global and would otherwise stay in place for later tests.
    Currency::Targets().PushData = nullptr;
    EXPECT_EQ(SetsSince(before).back(), "money=42");
}

TEST_F(NetworkTest, PushDataDoesNothingBeforeTheGameApiExists) {
    // The fixture's destructor calls Dispose once more, so a repeated call has to be accepted.
    BrivoApi::Dispose();
    Network::PushData("money", 10);
    EXPECT_TRUE(sender_.sent.empty());
}

// ---- the backend configuration

TEST_F(NetworkTest, AnUnreadableBrivoConfigIsLoggedAndSkipped) {
    world_.engine().CreateObject("TestLogic").AddComponent<TestLogic>();  // its start never runs here
    const std::string secret = "ckey-secret-123";
    const std::string good = R"({"client_key":")" + secret + R"(","service_websocket":"ws://127.0.0.1:1/"})";
    // A working configuration goes in first, so that "kept" can be told from "never set".
    Brivo::BrivoConfig::Init(Json(good));
    // None of these yields a JSON object. The cut-off text carries the key, so a log line that
    // quoted its input would fail the check on the secret below.
    const std::optional<std::string> bad[] = {std::nullopt, "", R"({"client_key":")" + secret + R"(",)",
                                              R"(["client_key"])", "null", "17"};
    for (const auto& text : bad) {
        // The helper's state is static; each round resets it so that its own value is the one
        // InitConfig reads.
        FirebaseHelper::Reset(true);
        BrivoMap values;
        if (text) values.Set("brivo_config", *text);
        FirebaseHelper::Init(values, nullptr);
        // Emptied here, so the expected message must come from this round's InitConfig.
        world_.log().Clear();
        EXPECT_NO_THROW(network_.InitConfig()) << text.value_or("none");
        EXPECT_EQ(Brivo::BrivoConfig::ClientKey(), secret) << "kept";
        EXPECT_TRUE(world_.log().Contains("the backend configuration is left as it is")) << text.value_or("none");
        EXPECT_FALSE(world_.log().Contains(secret));
    }
    FirebaseHelper::Reset(true);
    // The counterpart to the loop: a readable object does replace the key, so the earlier rounds
    // kept it because of their content.
    FirebaseHelper::Init(*BrivoObject::Create({{"brivo_config", R"({"client_key":"other"})"}}), nullptr);
    network_.InitConfig();
    EXPECT_EQ(Brivo::BrivoConfig::ClientKey(), "other");
}

// ---- Facebook

TEST_F(NetworkTest, TheProfileReplyIsStoredButNeverLogged) {
    FacebookLoggedIn(true);
    const std::string reply = R"({"first_name":"Ann","email":"ann@example.org","id":"fb-7"})";
    // The result holds the error text first and the reply second, so this is a success.
    social_->ScriptApi(Network::PROFILE_REQUEST, {"", reply});
    const std::size_t before = sender_.sent.size();
    Arrive(Levels(1, 1));  // no "facebookBlob" yet: the profile is fetched
    // The reply is pushed word for word, and the levels of 1/1 cause no write of their own.
    EXPECT_EQ(SetsSince(before), (std::vector<std::string>{"facebookBlob=" + reply}));
    // The write is announced in the log, but without the profile's content.
    EXPECT_TRUE(world_.log().Contains("Запись профиля ФБ"));
    EXPECT_FALSE(world_.log().Contains("ann@example.org"));
}

// Two ways to fail: an error without a reply, and a reply without an error that is not JSON.
// Neither is pushed, and the second one's text stays out of the log.
TEST_F(NetworkTest, AFailedOrUnreadableProfileReplyIsNotStored) {
    FacebookLoggedIn(true);
    for (const Sdk::SocialApiResult& result : {Sdk::SocialApiResult{"network down", ""},
                                               Sdk::SocialApiResult{"", "<html>oops</html>"}}) {
        const std::size_t before = sender_.sent.size();
        network_.FetchProfileCallback(result);
        EXPECT_TRUE(SetsSince(before).empty());
    }
    EXPECT_FALSE(world_.log().Contains("<html>"));
}

TEST_F(NetworkTest, AFacebookLoginStoresTheIdAndACancelIsReported) {
    // The flag marks a cancelled login, which comes without a token.
    social_->ScriptLogin({"", true}, std::nullopt);
    network_.FbLogin();
    EXPECT_EQ(reports_.Count("Social network login facebook cancel"), 1u);
    EXPECT_TRUE(world_.log().Contains("User cancelled login"));

    social_->ScriptLogin({}, Sdk::SocialAccessToken{"fb-7", "token-7"});
    social_->ScriptApi("me", {"", R"({"id":"fb-7","first_name":"Ann"})"});
    int resets = 0;
    // Installed after the cancelled attempt, so the count of 1 belongs to the successful login
    // alone.
    Network::Services().ResetInterstitialTimer = [&] { ++resets; };
    network_.FbLogin();
    EXPECT_EQ(world_.prefs().GetString("fbId", ""), "fb-7");
    EXPECT_TRUE(world_.log().Contains("IS LOGGED IN FB"));
    EXPECT_FALSE(world_.log().Contains("token-7"));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(reports_.Count("Social network login facebook success"), 1u);
}

}  // namespace
}  // namespace Corvel::Testing
