#include "platform/sdk/LocalSocialSdk.h"
#include "platform/sdk/RecordingSocialSdk.h"

#include "platform/runtime/EngineLog.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace Corvel::Sdk {
namespace {

TEST(RecordingSocialSdk, RecordsEachCallAndAnswersAsScriptedInsideTheCall) {
    auto recorder = std::make_shared<Recorder>();
    RecordingSocialSdk sdk(recorder);
    // The single initialiser sets error and leaves cancelled false. No token goes with it, so the
    // SDK stays logged out.
    sdk.ScriptLogin(SocialLoginResult{"denied"}, std::nullopt);
    sdk.ScriptApi("me", SocialApiResult{"", R"({"id":"7"})"});
    sdk.ScriptAppLink(SocialAppLinkResult{"", "https://app.example/x?y=1"});

    bool initDone = false;
    sdk.Init([&] { initDone = true; });
    EXPECT_TRUE(initDone);
    EXPECT_TRUE(sdk.IsInitialized());

    // An optional tells a callback that never ran from one that delivered a result with an empty
    // error.
    std::optional<SocialLoginResult> login;
    sdk.LogInWithReadPermissions({"gaming_profile"}, [&](const SocialLoginResult& r) { login = r; });
    ASSERT_TRUE(login);
    EXPECT_EQ(login->error, "denied");
    EXPECT_FALSE(sdk.IsLoggedIn());
    EXPECT_EQ(sdk.CurrentAccessToken(), std::nullopt);

    // Scripting again replaces the refusal: the next login succeeds and makes this token current.
    sdk.ScriptLogin(SocialLoginResult{}, SocialAccessToken{"u-9", "t-9"});
    // A null callback is allowed; the login still takes effect.
    sdk.LogInWithReadPermissions({"gaming_profile"}, nullptr);
    EXPECT_TRUE(sdk.IsLoggedIn());
    ASSERT_TRUE(sdk.CurrentAccessToken());
    EXPECT_EQ(sdk.CurrentAccessToken()->userId, "u-9");
    EXPECT_EQ(sdk.CurrentAccessToken()->tokenString, "t-9");

    std::vector<SocialApiResult> replies;
    sdk.Api("me", SocialHttpMethod::Get, {{"fields", "id,first_name"}}, [&](const SocialApiResult& r) { replies.push_back(r); });
    sdk.Api("friends", SocialHttpMethod::Post, {}, [&](const SocialApiResult& r) { replies.push_back(r); });
    // Checked with ASSERT because the lines below index both replies.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].rawResult, R"({"id":"7"})");
    // A path without a script is answered with an error naming it, so the caller still gets its
    // callback.
    EXPECT_EQ(replies[1].error, "unscripted path friends");

    std::string link;
    sdk.GetAppLink([&](const SocialAppLinkResult& r) { link = r.url; });
    EXPECT_EQ(link, "https://app.example/x?y=1");
    sdk.ActivateApp();
    sdk.LogAppEvent("level_done", 2.5, {{"level", "3"}});
    sdk.LogAppEvent("opened", std::nullopt, {});

    // Scripting calls and state queries leave no entry, while the refused login and the unscripted
    // request do. Maps are written as key=value text and dropped when empty; a missing sum appears
    // as null.
    EXPECT_EQ(sdk.CallTexts(), (std::vector<std::string>{
                                   "social.init()",
                                   R"(social.logInWithReadPermissions("gaming_profile"))",
                                   R"(social.logInWithReadPermissions("gaming_profile"))",
                                   R"(social.api("me", GET, "fields=id,first_name"))",
                                   R"(social.api("friends", POST))",
                                   "social.getAppLink()",
                                   "social.activateApp()",
                                   R"(social.logAppEvent("level_done", 2.5, "level=3"))",
                                   R"(social.logAppEvent("opened", null))",
                               }));
}

// The capture starts before the SDK exists, so the token check near the end covers the login and
// both profile requests.
TEST(LocalSocialSdk, LogsInAsTheFixedLocalUserAndNeverLogsTheToken) {
    LogCapture log;
    EngineLog::SetEcho(false);
    LocalSocialSdk sdk;
    EXPECT_FALSE(sdk.IsLoggedIn());
    std::optional<SocialApiResult> before;
    sdk.Api("me", SocialHttpMethod::Get, {}, [&](const SocialApiResult& r) { before = r; });
    ASSERT_TRUE(before);
    // A request before the login is answered with an error instead of being left without a reply.
    EXPECT_FALSE(before->error.empty()) << "no profile before the login";

    sdk.Init(nullptr);
    std::optional<SocialLoginResult> login;
    sdk.LogInWithReadPermissions({"gaming_profile"}, [&](const SocialLoginResult& r) { login = r; });
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->error.empty());
    ASSERT_TRUE(sdk.CurrentAccessToken());
    EXPECT_EQ(sdk.CurrentAccessToken()->userId, LocalSocialSdk::LOCAL_USER_ID);

    std::optional<SocialApiResult> me;
    sdk.Api("me", SocialHttpMethod::Get, {{"fields", "id,first_name,last_name,picture"}},
            [&](const SocialApiResult& r) { me = r; });
    // The first half guards the second: me is dereferenced only if the callback ran.
    ASSERT_TRUE(me && me->error.empty());
    // Parsing the reply keeps the comparison independent of field order and spacing.
    auto json = nlohmann::json::parse(me->rawResult);
    EXPECT_EQ(json["id"], LocalSocialSdk::LOCAL_USER_ID);
    EXPECT_EQ(json["first_name"], LocalSocialSdk::LOCAL_FIRST_NAME);
    EXPECT_EQ(json["last_name"], LocalSocialSdk::LOCAL_LAST_NAME);
    EXPECT_TRUE(log.Contains("[SocialSdk] logInWithReadPermissions gaming_profile"));
    EXPECT_FALSE(log.Contains(LocalSocialSdk::LOCAL_TOKEN));

    // The cast yields null for another type, so a non-null result shows which implementation the
    // slot created.
    EXPECT_NE(std::dynamic_pointer_cast<LocalSocialSdk>(SocialSdk::Shared()), nullptr) << "the program's default";
    auto fake = std::make_shared<RecordingSocialSdk>(nullptr);
    SocialSdk::SetShared(fake);
    EXPECT_EQ(SocialSdk::Shared(), fake);
    // Null restores the default, which also keeps the fake from leaking into later tests of the
    // same process.
    SocialSdk::SetShared(nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<LocalSocialSdk>(SocialSdk::Shared()), nullptr);
}

}  // namespace
}  // namespace Corvel::Sdk
