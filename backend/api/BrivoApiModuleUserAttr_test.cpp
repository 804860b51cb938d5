#include "backend/api/BrivoApiModuleUserAttr.h"

#include "backend/api/UserAttributes.h"
#include "backend/api/testing/ApiTestSupport.h"

#include <gtest/gtest.h>

namespace Corvel::Brivo {
namespace {

using Testing::ApiTest;
using Testing::Json;

TEST_F(ApiTest, GetAllMergesThenMarksInitializedThenCallsBackWithTheSameObject) {
    auto module = BrivoApi::UserAttr();
    bool initializedAtCallback = false;
    std::shared_ptr<UserAttributes> received;
    std::string code;
    ASSERT_TRUE(module->GetAll([&](const std::string& c, std::shared_ptr<UserAttributes> data) {
        code = c;
        received = data;
        initializedAtCallback = module->Initialized();
    }));
    EXPECT_EQ(sender.Last().type, "attr.getAll");
    EXPECT_FALSE(module->Initialized());
    sender.Last().Answer("ok", Json(R"({"data":[{"key":"money","val":10},null,{"key":"avatarID","val":2}]})"));
    EXPECT_EQ(code, "ok");
    EXPECT_EQ(received, module->UserAttributes());
    EXPECT_TRUE(initializedAtCallback);
    EXPECT_EQ(received->money(), 10);
    EXPECT_EQ(received->avatarID(), 2);
    EXPECT_EQ(sender.Count("attr.set"), 0u);  // a merge sends nothing
}

TEST_F(ApiTest, GetAllWithAnErrorCodeAndNoListStillMarksInitialized) {
    auto module = BrivoApi::UserAttr();
    module->UserAttributes()->SetMoney(5);
    std::string code;
    module->GetAll([&](const std::string& c, auto) { code = c; });
    sender.Last().Answer("notLoggedIn", Json("{}"));
    EXPECT_EQ(code, "notLoggedIn");
    EXPECT_TRUE(module->Initialized());
    EXPECT_EQ(module->UserAttributes()->money(), 5);
}

TEST_F(ApiTest, GetAllWithoutACallbackStillMerges) {
    auto module = BrivoApi::UserAttr();
    module->GetAll(nullptr);
    sender.Last().Answer("ok", Json(R"({"data":[{"key":"trueLevel","val":4}]})"));
    EXPECT_EQ(module->UserAttributes()->trueLevel(), 4);
    EXPECT_TRUE(module->Initialized());
}

TEST_F(ApiTest, UnreadableGetAllMergesNothingAndLeavesInitialized) {
    auto module = BrivoApi::UserAttr();
    int calls = 0;
    module->GetAll([&](auto&&...) { ++calls; });
    module->GetAll([&](auto&&...) { ++calls; });
    EXPECT_THROW(sender.sent[0].Answer("ok", nullptr), BrivoApiReplyError);
    EXPECT_THROW(sender.sent[1].Answer("ok", Json(R"({"data":[{"key":"money","val":3},"money"]})")),
                 BrivoApiReplyError);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(module->Initialized());
    EXPECT_EQ(module->UserAttributes()->money(), 0);
}

TEST_F(ApiTest, EachGetAllReplyMergesAgainIntoTheSameObject) {
    auto module = BrivoApi::UserAttr();
    auto attributes = module->UserAttributes();
    module->GetAll(nullptr);
    sender.Last().Answer("ok", Json(R"({"data":[{"key":"money","val":1},{"key":"trueLevel","val":2}]})"));
    module->GetAll(nullptr);
    sender.Last().Answer("ok", Json(R"({"data":[{"key":"money","val":9}]})"));
    EXPECT_EQ(module->UserAttributes(), attributes);
    EXPECT_EQ(attributes->money(), 9);
    EXPECT_EQ(attributes->trueLevel(), 2);
}

}  // namespace
}  // namespace Corvel::Brivo
