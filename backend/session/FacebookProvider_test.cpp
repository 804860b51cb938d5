/*
 * Drives FacebookProvider against a recording SDK and checks what it calls, logs, raises and
 * keeps. The fixture installs the fake as the shared SDK and gathers callbacks and events into one
 * list, so their relative order can be compared. Scripted answers are set before Init and the
 * assertions follow it at once, which relies on the fake answering before Init returns. Two
 * table-driven suites cover the outcomes of Init and the profiles built from replies; the single
 * tests cover retrying, the application link, the picture host and the player's id.
 */
#include "backend/session/FacebookProvider.h"

#include "platform/runtime/EngineLog.h"
#include "platform/sdk/RecordingSocialSdk.h"

#include <gtest/gtest.h>

namespace Corvel::Social {
namespace {

using Sdk::RecordingSocialSdk;
using Sdk::SocialAccessToken;
using Sdk::SocialApiResult;
using Sdk::SocialLoginResult;

constexpr const char* kMe = R"({"id":"42","first_name":"Ann","last_name":"Lee"})";
// Call texts are compared whole with what the recorder lists, so a change to PROFILE_FIELDS, even
// of its order, has to be made here too.
constexpr const char* kProfileCall = R"(social.api("me", GET, "fields=id,first_name,last_name,picture"))";
constexpr const char* kLoginCall = R"(social.logInWithReadPermissions("gaming_profile"))";

class FacebookProviderTest : public ::testing::Test {
protected:
    FacebookProviderTest() {
        EngineLog::SetEcho(false);
        Sdk::SocialSdk::SetShared(sdk);
        FacebookProvider::SetPictureHost("https://pics.test/");
        auto provider = FacebookProvider::Instance();
        provider->InitializationComplete.Add(Event<>::Make(this, nullptr, [this] { seen.push_back("InitializationComplete"); }));
        provider->InitializationFailed.Add(Event<>::Make(this, nullptr, [this] { seen.push_back("InitializationFailed"); }));
        FacebookProvider::InstanceInitializationComplete.Add(
            Event<>::Make(this, nullptr, [this] { seen.push_back("InstanceInitializationComplete"); }));
    }
    // The static event outlives the fixture and its handler captures `this`, so the handler has to
    // go before the fixture does.
    ~FacebookProviderTest() override {
        FacebookProvider::InstanceInitializationComplete.RemoveOwner(this);
        Sdk::SocialSdk::SetShared(nullptr);
    }
    void Init() {
        FacebookProvider::Instance()->Init([this] { seen.push_back("onComplete"); }, [this] { seen.push_back("onFailed"); });
    }

    LogCapture log;
    // Declared before the SDK because members initialise in declaration order and the SDK takes
    // the recorder.
    std::shared_ptr<Sdk::Recorder> recorder = std::make_shared<Sdk::Recorder>();
    std::shared_ptr<RecordingSocialSdk> sdk = std::make_shared<RecordingSocialSdk>(recorder);
    std::vector<std::string> seen;
};

// One row of the Init table: after `name`, the fields up to `profile` script the SDK and those
// from `calls` on are expectations. Rows are filled by position, so a field inserted in the middle
// shifts each value after it.
struct InitCase {
    const char* name;
    bool sdkInitialized;
    bool loggedIn;
    SocialLoginResult login;
    bool loginGivesToken;
    SocialApiResult profile;
    std::vector<std::string> calls;
    std::vector<std::string> seen;
    bool initialized;
    std::vector<std::string> logLines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// InitCase; failures then show the row's name rather than raw bytes.
void PrintTo(const InitCase& c, std::ostream* os) { *os << c.name; }

class FacebookProviderInit : public FacebookProviderTest, public ::testing::WithParamInterface<InitCase> {};

// Order counts: the caller's callback comes first, then the instance's event, then the static one.
const std::vector<std::string> kCompleted{"onComplete", "InitializationComplete", "InstanceInitializationComplete"};
const std::vector<std::string> kFailed{"onFailed", "InitializationFailed"};

TEST_P(FacebookProviderInit, Outcome) {
    const InitCase& c = GetParam();
    sdk->SetInitialized(c.sdkInitialized);
    if (c.loggedIn) sdk->SetLoggedIn(SocialAccessToken{"42", "tok"});
    // The login is scripted for logged-in rows too; their expected calls leave it out, so an
    // unneeded login would fail the comparison below.
    sdk->ScriptLogin(c.login, c.loginGivesToken ? std::optional(SocialAccessToken{"42", "tok"}) : std::nullopt);
    sdk->ScriptApi("me", c.profile);
    Init();

    EXPECT_EQ(sdk->CallTexts(), c.calls);
    EXPECT_EQ(seen, c.seen);
    auto provider = FacebookProvider::Instance();
    EXPECT_EQ(provider->Initialized(), c.initialized);
    EXPECT_EQ(FacebookProvider::InstanceInitialized(), c.initialized);
    EXPECT_EQ(provider->PlayerProfile() != nullptr, c.initialized);
    for (const auto& line : c.logLines) EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.All();
    // The search text ends in a double quote so that ordinary words such as "token" don't match.
    EXPECT_FALSE(log.Contains("tok\"")) << "the token stays out of the log";
}

// LoginFails and LoginCancelled also script a token, yet expect no profile request: the login
// result decides, not the token. A cancelled login has an empty error, so only the prefix is
// expected in the log. LoginWithoutToken and the three profile failures expect an empty `seen`:
// neither callback runs and no event is raised. ProfileNull differs from ProfileNotAnObject in
// being valid JSON that holds no object.
INSTANTIATE_TEST_SUITE_P(
    Cases, FacebookProviderInit,
    ::testing::Values(
        InitCase{"AlreadyLoggedIn", true, true, {}, true, {"", kMe}, {kProfileCall}, kCompleted, true,
                 {"[FacebookProvider] FB.Init completed. User logged in = True", "[FacebookProvider] PrepareProfile "}},
        InitCase{"InitialisesAndLogsIn", false, false, {}, true, {"", kMe},
                 {"social.init()", kLoginCall, kProfileCall, "social.getAppLink()"}, kCompleted, true,
                 {"[FacebookProvider] FB.Init completed. User logged in = False"}},
        InitCase{"LoginFails", true, false, {"denied"}, true, {"", kMe}, {kLoginCall}, kFailed, false,
                 {"[FacebookProvider] Login failed. Error: denied"}},
        InitCase{"LoginCancelled", true, false, {"", true}, true, {"", kMe}, {kLoginCall}, kFailed, false,
                 {"[FacebookProvider] Login failed. Error: "}},
        InitCase{"LoginWithoutToken", true, false, {}, false, {"", kMe}, {kLoginCall, "social.getAppLink()"}, {}, false,
                 {}},
        InitCase{"ProfileError", true, true, {}, true, {"boom", ""}, {kProfileCall}, {}, false,
                 {"[FacebookProvider] response error: boom"}},
        InitCase{"ProfileNotAnObject", true, true, {}, true, {"", "<html>"}, {kProfileCall}, {}, false,
                 {"[FacebookProvider] response error: unreadable profile reply"}},
        InitCase{"ProfileNull", true, true, {}, true, {"", "null"}, {kProfileCall}, {}, false,
                 {"[FacebookProvider] response error: the profile reply holds no object"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FacebookProviderTest, AFailedLoginCanBeTriedAgainWithNewCallbacks) {
    sdk->SetInitialized(true);
    sdk->ScriptLogin(SocialLoginResult{"offline"}, std::nullopt);
    sdk->ScriptApi("me", SocialApiResult{"", kMe});
    Init();
    EXPECT_EQ(seen, kFailed);

    seen.clear();
    sdk->ScriptLogin(SocialLoginResult{}, SocialAccessToken{"42", "tok"});
    int second = 0;
    FacebookProvider::Instance()->Init([&] { ++second; }, nullptr);
    EXPECT_EQ(second, 1);
    // There is no "onComplete" here: the first Init's callback was forgotten with its failure, and
    // only the new one counted up.
    EXPECT_EQ(seen, (std::vector<std::string>{"InitializationComplete", "InstanceInitializationComplete"}));
    EXPECT_TRUE(FacebookProvider::InstanceInitialized());
    EXPECT_EQ(FacebookProvider::Instance()->GetPlayerUserID(), "42");
}

TEST_F(FacebookProviderTest, TheAppLinkIsKeptWithoutItsQuery) {
    // "?ref=1" stays whole: with the question mark in first place there is nothing before it to
    // keep, so the address isn't cut.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://app.example/open?ref=1&x=2", "https://app.example/open"},
        {"https://app.example/open", "https://app.example/open"},
        {"?ref=1", "?ref=1"},
        {"", ""},
    };
    for (const auto& [url, kept] : cases) {
        // A new provider for each address, made without Instance(), so a link kept from the row
        // before can't make this one pass.
        auto shared = std::make_shared<FacebookProvider>();
        // Logged out on each pass because the link is asked for on the login path; the
        // AlreadyLoggedIn row above expects no social.getAppLink().
        sdk->SetLoggedIn(std::nullopt);
        sdk->SetInitialized(true);
        sdk->ScriptLogin(SocialLoginResult{}, SocialAccessToken{"42", "tok"});
        sdk->ScriptApi("me", SocialApiResult{"", kMe});
        sdk->ScriptAppLink(Sdk::SocialAppLinkResult{"", url});
        shared->Init(nullptr, nullptr);
        EXPECT_EQ(shared->AppLink(), kept) << url;
    }
}

struct Prepared {
    const char* name;
    std::string reply;
    std::string id, small, medium;
    bool cached;
};

void PrintTo(const Prepared& p, std::ostream* os) { *os << p.name; }

class FacebookProviderPrepare : public FacebookProviderTest, public ::testing::WithParamInterface<Prepared> {};

TEST_P(FacebookProviderPrepare, Profile) {
    const Prepared& p = GetParam();
    auto profile = FacebookProvider::Instance()->PrepareProfile(std::string_view(p.reply));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->Id(), p.id);
    EXPECT_EQ(profile->NetworkType(), "FB");
    EXPECT_EQ(profile->CombinedUserID(), "FB" + p.id);
    EXPECT_EQ(profile->PhotoSmallURL.value_or(""), p.small);
    EXPECT_EQ(profile->PhotoMediumURL.value_or(""), p.medium);
    EXPECT_EQ(SocialProvider::ProfilesCache().count("FB" + p.id), p.cached ? 1u : 0u);
    EXPECT_TRUE(log.Contains("[FacebookProvider] PrepareProfile " + profile->ToJSONString(true)));
}

// A usable picture address serves both sizes unchanged, while the width and height suffixes appear
// only on fallback addresses. A picture with another scheme or of the wrong shape falls back
// without failing the whole profile. In IdIsPercentEncoded the id itself stays raw and only the
// address changes: the dots stay, "/" becomes %2F, the space %20, "?" %3F, "=" %3D and "#" %23, so
// the id remains one path segment.
INSTANTIATE_TEST_SUITE_P(
    Cases, FacebookProviderPrepare,
    ::testing::Values(
        Prepared{"NoPicture", R"({"id":"42","first_name":"Ann"})", "42",
                 "https://pics.test/42/picture/?width=50&height=50", "https://pics.test/42/picture/?width=100&height=100",
                 true},
        Prepared{"Picture", R"({"id":"42","first_name":"Ann","picture":{"data":{"url":"https://cdn.test/a.jpg"}}})", "42",
                 "https://cdn.test/a.jpg", "https://cdn.test/a.jpg", true},
        Prepared{"UidWins", R"({"uid":"7","id":"42","first_name":"Ann"})", "7",
                 "https://pics.test/7/picture/?width=50&height=50", "https://pics.test/7/picture/?width=100&height=100",
                 true},
        Prepared{"NoFirstNameIsNotCached", R"({"id":"42"})", "42", "https://pics.test/42/picture/?width=50&height=50",
                 "https://pics.test/42/picture/?width=100&height=100", false},
        Prepared{"PictureNotAnAbsoluteHttpAddress",
                 R"({"id":"42","first_name":"Ann","picture":{"data":{"url":"file:///etc/passwd"}}})", "42",
                 "https://pics.test/42/picture/?width=50&height=50", "https://pics.test/42/picture/?width=100&height=100",
                 true},
        Prepared{"PictureOfTheWrongShape", R"({"id":"42","first_name":"Ann","picture":"https://cdn.test/a.jpg"})", "42",
                 "https://pics.test/42/picture/?width=50&height=50", "https://pics.test/42/picture/?width=100&height=100",
                 true},
        Prepared{"IdIsPercentEncoded", R"({"id":"../a b?x=1#","first_name":"Ann"})", "../a b?x=1#",
                 "https://pics.test/..%2Fa%20b%3Fx%3D1%23/picture/?width=50&height=50",
                 "https://pics.test/..%2Fa%20b%3Fx%3D1%23/picture/?width=100&height=100", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FacebookProviderTest, WithoutAPictureHostThereAreNoFallbackAddresses) {
    FacebookProvider::SetPictureHost("");
    auto profile = FacebookProvider::Instance()->PrepareProfile(std::string_view(R"({"id":"42","first_name":"Ann"})"));
    ASSERT_TRUE(profile);
    // Compared with nullopt rather than "", which the table above can't tell apart because it uses
    // value_or.
    EXPECT_EQ(profile->PhotoSmallURL, std::nullopt);
    EXPECT_EQ(profile->PhotoMediumURL, std::nullopt);
    FacebookProvider::SetPictureHost("https://pics.test");
    EXPECT_EQ(FacebookProvider::PictureHost(), "https://pics.test/");
}

// The token's id 42 and the profile's id 41 differ, so each assertion shows which source answered:
// "" with neither, 42 while a token exists, 41 once it is gone and only the stored profile is
// left.
TEST_F(FacebookProviderTest, PlayerUserIdComesFromTheTokenThenTheProfile) {
    auto provider = FacebookProvider::Instance();
    EXPECT_EQ(provider->GetPlayerUserID(), "");
    sdk->SetInitialized(true);
    sdk->SetLoggedIn(SocialAccessToken{"42", "tok"});
    sdk->ScriptApi("me", SocialApiResult{"", R"({"id":"41","first_name":"Ann"})"});
    Init();
    EXPECT_EQ(provider->GetPlayerUserID(), "42");
    sdk->SetLoggedIn(std::nullopt);
    EXPECT_EQ(provider->GetPlayerUserID(), "41");
}

}  // namespace
}  // namespace Corvel::Social
