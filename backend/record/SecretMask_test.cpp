#include "backend/record/SecretMask.h"

#include <gtest/gtest.h>

namespace Corvel {
namespace {

class LoginRecord : public IBrivoObjectConvertable {
public:
    BrivoObjectPtr ConvertToBrivoObject() const override {
        return BrivoObject::Create({{"login", "u1"}, {"password", "pw"}});
    }
};

TEST(SecretMaskTest, MasksEverySecretKeyAtAnyDepth) {
    auto inner = BrivoObject::Create({{"auth", "token"}, {"name", "x"}});
    auto plain = BrivoMap::Create({{"authInt", "k2"}, {"n", 1}});
    auto list = std::make_shared<BrivoList>(BrivoList{BrivoObject::Create({{"ckey", "c"}}), 5, "auth"});
    auto records = std::make_shared<BrivoRecordList>(BrivoRecordList{BrivoObject::Create({{"password", "p"}})});
    auto record = BrivoObject::Create({{"ckey", "client"},
                                       {"data", inner},
                                       {"plain", plain},
                                       {"list", list},
                                       {"records", records},
                                       {"login", std::make_shared<LoginRecord>()}});

    const BrivoObjectPtr masked = MaskSecrets(record);
    EXPECT_EQ(masked->ToJSONString(),
              R"({"ckey":"***","data":{"auth":"***","name":"x"},"plain":{"authInt":"***","n":1},)"
              R"("list":[{"ckey":"***"},5,"auth"],"records":[{"password":"***"}],)"
              R"("login":{"login":"u1","password":"***"}})");
    // The plain map stays a plain map and the input is not touched.
    EXPECT_EQ(masked->Find("plain")->Kind(), BrivoValueKind::Map);
    EXPECT_EQ(record->SafeGetString("ckey"), "client");
    EXPECT_EQ(inner->SafeGetString("auth"), "token");
    EXPECT_EQ(BrivoObject::SafeGetString(*plain, "authInt", ""), "k2");
    EXPECT_EQ((*records)[0]->SafeGetString("password"), "p");
}

TEST(SecretMaskTest, MasksSecretValuesOfAnyKindButKeepsNullAndOtherKeys) {
    auto record = BrivoObject::Create({{"auth", 12345},
                                       {"password", BrivoObject::Create({{"x", 1}})},
                                       {"authInt", nullptr},
                                       {"Auth", "case differs"},
                                       {"authority", "longer key"},
                                       {"token", "not in the list"}});
    EXPECT_EQ(MaskSecrets(record)->ToJSONString(),
              R"({"auth":"***","password":"***","authInt":null,"Auth":"case differs",)"
              R"("authority":"longer key","token":"not in the list"})");
}

TEST(SecretMaskTest, NullRecordGivesNull) { EXPECT_EQ(MaskSecrets(BrivoObjectPtr{}), nullptr); }

}  // namespace
}  // namespace Corvel
