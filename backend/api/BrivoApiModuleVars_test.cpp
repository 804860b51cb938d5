/*
 * Feeds hand-written "vars.getAll" replies to the module through the fixture's recording sender,
 * then checks the typed getters and the callback. VarsReplyTest covers replies that can be read to
 * the end; VarsBadReplyTest covers those that stop with BrivoApiReplyError. In both, GetAll has to
 * run before Answer, because Answer replies to the last request sent.
 */
#include "backend/api/BrivoApiModuleVars.h"

#include "backend/api/testing/ApiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Corvel::Brivo {
namespace {

using Testing::ApiTest;
using Testing::Json;

// The three property fields are the values expected after the second reply; 11, 22 and 3.25 there
// mean that the START value was kept.
struct VarsCase {
    const char* name;
    const char* data;  // the reply's "data" value as JSON text
    int champTourUnlockLevel;
    int leaderboardEnabled;
    float champTourBotPlayMaxK;
    std::size_t listed;
};

// GoogleTest finds PrintTo by argument lookup and shows the case's name in failures instead of the
// struct's bytes.
void PrintTo(const VarsCase& c, std::ostream* os) { *os << c.name; }

class VarsReplyTest : public ApiTest, public ::testing::WithParamInterface<VarsCase> {};

// Every property starts from a known non-zero value, so that a kept value and a stored 0 differ.
constexpr const char* START = R"({"data":[{"key":"champTourUnlockLevel","val":11},)"
                              R"({"key":"leaderboardEnabled","val":22},{"key":"champTourBotPlayMaxK","val":3.25}]})";

TEST_P(VarsReplyTest, StoresKnownKeysInTheirTypeAndListsEveryElement) {
    const VarsCase& c = GetParam();
    auto vars = BrivoApi::Vars();
    // The null callback is enough here: OnGetAllReply stores the values before it looks at the
    // callback.
    vars->GetAll(nullptr);
    sender.Last().Answer("ok", Json(START));

    // No case expects 99, so a callback that never runs fails even where the expected count is 0.
    std::size_t listed = 99;
    vars->GetAll([&](const std::string&, const std::vector<GameVariable>& list) { listed = list.size(); });
    // The error code is deliberately not "ok": storing must not depend on it.
    sender.Last().Answer("someError", Json(std::string(R"({"data":)") + c.data + "}"));
    EXPECT_EQ(vars->champTourUnlockLevel(), c.champTourUnlockLevel);
    EXPECT_EQ(vars->leaderboardEnabled(), c.leaderboardEnabled);
    EXPECT_FLOAT_EQ(vars->champTourBotPlayMaxK(), c.champTourBotPlayMaxK);
    EXPECT_EQ(listed, c.listed);
}

// HalfToEven needs both values: rounding half up would turn 2.5 into 3, and cutting the fraction
// would turn 3.5 into 3. In NoneIsZero the second element has no "val" at all and still overwrites
// 3.25 with 0. In UnknownKeyOnlyListed the null element counts too, which makes 2.
INSTANTIATE_TEST_SUITE_P(
    Replies, VarsReplyTest,
    ::testing::Values(
        VarsCase{"IntAndFloat", R"([{"key":"champTourUnlockLevel","val":5},{"key":"champTourBotPlayMaxK","val":1.5}])",
                 5, 22, 1.5f, 2},
        VarsCase{"HalfToEven", R"([{"key":"champTourUnlockLevel","val":2.5},{"key":"leaderboardEnabled","val":3.5}])",
                 2, 4, 3.25f, 2},
        VarsCase{"TrueIsOne", R"([{"key":"leaderboardEnabled","val":true}])", 11, 1, 3.25f, 1},
        VarsCase{"NoneIsZero", R"([{"key":"champTourUnlockLevel","val":null},{"key":"champTourBotPlayMaxK"}])", 0, 22,
                 0.0f, 2},
        VarsCase{"TextParsed", R"([{"key":"champTourUnlockLevel","val":"7"},{"key":"champTourBotPlayMaxK","val":"0.5"}])",
                 7, 22, 0.5f, 2},
        VarsCase{"LaterWins", R"([{"key":"champTourUnlockLevel","val":1},{"key":"champTourUnlockLevel","val":2}])", 2,
                 22, 3.25f, 2},
        VarsCase{"UnknownKeyOnlyListed", R"([{"key":"somethingNew","val":1},null])", 11, 22, 3.25f, 2},
        VarsCase{"DataNotAList", R"({"key":"champTourUnlockLevel","val":1})", 11, 22, 3.25f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadVarsCase {
    const char* name;
    const char* reply;  // nullptr: no data record
};

void PrintTo(const BadVarsCase& c, std::ostream* os) { *os << c.name; }

class VarsBadReplyTest : public ApiTest, public ::testing::WithParamInterface<BadVarsCase> {};

TEST_P(VarsBadReplyTest, KeepsWhatWasStoredBeforeTheFaultAndSkipsTheCallback) {
    auto vars = BrivoApi::Vars();
    int calls = 0;
    vars->GetAll([&](auto&&...) { ++calls; });
    EXPECT_THROW(sender.Last().Answer("ok", GetParam().reply ? Json(GetParam().reply) : nullptr), BrivoApiReplyError);
    EXPECT_EQ(calls, 0);
    // Without a data record nothing is stored, so there is no earlier element to check.
    if (GetParam().reply) {
        EXPECT_EQ(vars->champTourLength(), 6);  // the element before the fault
    }
}

// The two "champTourCooldown" cases throw from Store, the [1] element already from ForEach.
// 4294967296 is 2 to the power 32; cut to its low 32 bits it would pass as 0, so the case shows
// that the range is checked.
INSTANTIATE_TEST_SUITE_P(
    Replies, VarsBadReplyTest,
    ::testing::Values(BadVarsCase{"NoData", nullptr},
                      BadVarsCase{"TextNotANumber", R"({"data":[{"key":"champTourLength","val":6},)"
                                                    R"({"key":"champTourCooldown","val":"soon"}]})"},
                      BadVarsCase{"BeyondInt32", R"({"data":[{"key":"champTourLength","val":6},)"
                                                 R"({"key":"champTourCooldown","val":4294967296}]})"},
                      BadVarsCase{"ElementNotARecord", R"({"data":[{"key":"champTourLength","val":6},[1]]})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Corvel::Brivo
