/*
 * Checks how a social profile turns into JSON and back, how two profiles compare, and how the
 * small photo is loaded. The JSON tests feed text or objects through FromJSON and FromObject and
 * look at the id, the network code and the combined id that come out; unusable input has to end in
 * an empty profile, not an exception. The photo tests serve real PNG bytes from a local HTTP host
 * and run world frames until a picture arrives. Filled supplies the same data to both profile
 * types, so a difference in a result comes from the type alone.
 */
#include "backend/session/SocialUserProfile.h"

#include "backend/session/FacebookUserProfile.h"
#include "backend/session/SocialNetworkType.h"
#include "platform/engine/World.h"
#include "platform/runtime/testing/WaitUntil.h"
#include "tests/peers/HttpHost.h"

#include <gtest/gtest.h>


namespace Corvel::Social {
namespace {

using namespace std::chrono_literals;

// T needs a constructor taking id and network code. Gender 2 and Online true differ from the 0 and
// false of a fresh profile, so a field dropped on the way through JSON shows up in the
// comparisons.
template <class T>
std::shared_ptr<T> Filled() {
    auto p = std::make_shared<T>("42", "FB");
    p->FirstName = "Ann";
    p->LastName = "Lee";
    p->PhotoSmallURL = "https://pics.example/s.png";
    p->PhotoMediumURL = "https://pics.example/m.png";
    p->Link = "https://social.example/ann";
    p->Gender = 2;
    p->Online = true;
    p->Invitable = false;
    return p;
}

TEST(SocialUserProfile, JsonFormsCarryTheirKeysInOrder) {
    struct Form {
        const char* name;
        SocialUserProfilePtr profile;
        bool full;
        std::vector<std::string> keys;
    };
    // The order matters, because the short forms below are cut from the front of this list and
    // Keys() is compared as a sequence.
    const std::vector<std::string> all{"id",           "networktype", "first_name", "last_name", "photo_small",
                                       "photo_medium", "link",        "gender",     "online",    "invitable"};
    // The base type's short form is the first six keys, ending at "photo_medium"; the Facebook one
    // is the first four, ending at "last_name".
    const std::vector<Form> forms{
        {"SocialFull", Filled<SocialUserProfile>(), true, all},
        {"SocialShort", Filled<SocialUserProfile>(), false, {all.begin(), all.begin() + 6}},
        {"FacebookFull", Filled<FacebookUserProfile>(), true, all},
        {"FacebookShort", Filled<FacebookUserProfile>(), false, {all.begin(), all.begin() + 4}},
    };
    for (const auto& f : forms) {
        EXPECT_EQ(f.profile->ToObject(f.full)->Keys(), f.keys) << f.name;
        // Parsing the text again shows that the key order survives in the written JSON as well as
        // in the object.
        auto back = BrivoObject::FromJSONString(f.profile->ToJSONString(f.full));
        EXPECT_EQ(back->Keys(), f.keys) << f.name;
    }
    EXPECT_EQ(Filled<SocialUserProfile>()->ToJSONString(true),
              R"({"id":"42","networktype":"FB","first_name":"Ann","last_name":"Lee",)"
              R"("photo_small":"https://pics.example/s.png","photo_medium":"https://pics.example/m.png",)"
              R"("link":"https://social.example/ann","gender":2,"online":true,"invitable":false})");
    // Absent texts are nulls.
    EXPECT_EQ(SocialUserProfile("7", "VK").ToJSONString(true),
              R"({"id":"7","networktype":"VK","first_name":null,"last_name":null,"photo_small":null,)"
              R"("photo_medium":null,"link":null,"gender":0,"online":false,"invitable":false})");
}

// Equality looks at id and network only, so the comparison of the two JSON texts is what covers
// the remaining fields. The original is a Facebook profile while the one read back comes from the
// base type's reader.
TEST(SocialUserProfile, FullFormReadsBackToAnEqualProfileWithTheSameFields) {
    auto original = Filled<FacebookUserProfile>();
    auto back = SocialUserProfile::FromJSON(original->ToJSONString(true));
    EXPECT_EQ(*back, *original);
    EXPECT_EQ(back->ToJSONString(true), original->ToJSONString(true));
}

// One input text with the values expected from it. The combined id is the network code followed by
// the id, so "FB" and "5" give "FB5", and an empty profile gives just "__".
struct Read {
    const char* name;
    std::string json;
    std::string id, network, combined;
    std::optional<std::string> firstName;
    int gender;
    bool online;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const Read& r, std::ostream* os) { *os << r.name; }

class SocialUserProfileRead : public ::testing::TestWithParam<Read> {};

TEST_P(SocialUserProfileRead, FromJSON) {
    const Read& r = GetParam();
    LogCapture log;
    auto profile = SocialUserProfile::FromJSON(r.json);
    // Fatal on purpose: the lines below dereference the pointer.
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->Id(), r.id);
    EXPECT_EQ(profile->NetworkType(), r.network);
    EXPECT_EQ(profile->CombinedUserID(), r.combined);
    EXPECT_EQ(profile->FirstName, r.firstName);
    EXPECT_EQ(profile->Gender, r.gender);
    EXPECT_EQ(profile->Online, r.online);
}

// Precedence goes by key and not by position: "id" wins although "networkid" stands before it in
// the text, and "network_type" wins over both "nt" and "networktype". An unknown code such as "tw"
// becomes "__" but the id is kept, giving "__1". The first field also becomes part of the test's
// name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SocialUserProfileRead,
    ::testing::Values(
        Read{"Null", "null", "", "__", "__", std::nullopt, 0, false},
        Read{"EmptyObject", "{}", "", "__", "__", std::nullopt, 0, false},
        Read{"IdAndNetworktype", R"({"id":"5","networktype":"fb","first_name":"Bo"})", "5", "FB", "FB5", "Bo", 0, false},
        Read{"NetworkidAndNt", R"({"networkid":"7","nt":"vk"})", "7", "VK", "VK7", std::nullopt, 0, false},
        Read{"IdBeforeNetworkid", R"({"networkid":"7","id":"8","netid":"od"})", "8", "OD", "OD8", std::nullopt, 0, false},
        Read{"NetworkTypeFirst", R"({"nt":"vk","network_type":"mm","networktype":"fb"})", "", "MM", "MM", std::nullopt,
             0, false},
        Read{"UnknownNetwork", R"({"id":"1","network_type":"tw"})", "1", "__", "__1", std::nullopt, 0, false},
        Read{"NumbersAsTexts", R"({"id":12,"gender":"3","online":"true","first_name":9})", "12", "__", "__12", "9", 3,
             true},
        Read{"NullsReadAsAbsent", R"({"id":null,"first_name":null,"gender":null,"online":null})", "", "__", "__",
             std::nullopt, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// One bad field discards the whole profile: {"id":"5","gender":"male"} yields an empty id, not
// "5". This differs from a null field, which reads as absent and leaves the others alone.
TEST(SocialUserProfile, AnUnreadableOrHostileTextGivesAnEmptyProfileAndALogLine) {
    LogCapture log;
    EngineLog::SetEcho(false);
    // The texts cover broken JSON, valid JSON that is not an object, fields of the wrong kind, a
    // gender too large for a 32-bit int, and arrays nested 5000 deep.
    const std::vector<std::string> texts{
        "",
        "{",
        "not json",
        "[1,2,3]",
        R"("just text")",
        R"({"id":"5","gender":"male"})",
        R"({"id":"5","online":{"x":1}})",
        R"({"id":["a"]})",
        R"({"id":"5","first_name":{"evil":true}})",
        R"({"id":"5","gender":99999999999})",
        std::string(5000, '[') + std::string(5000, ']'),
    };
    for (const auto& text : texts) {
        SocialUserProfilePtr profile;
        // The message is cut to 40 characters because the nested text is 10000 long.
        ASSERT_NO_THROW(profile = SocialUserProfile::FromJSON(text)) << text.substr(0, 40);
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->Id(), "") << text.substr(0, 40);
        EXPECT_EQ(profile->CombinedUserID(), "__") << text.substr(0, 40);
        EXPECT_EQ(profile->FirstName, std::nullopt);
    }
    // The total equals the number of texts, so logging twice for one bad text would fail here too.
    EXPECT_EQ(log.Count("[SocialUserProfile] Unreadable profile"), texts.size());
}

TEST(SocialUserProfile, FromObjectOfAProfileClonesAndOfNothingGivesAnEmptyOne) {
    auto facebook = Filled<FacebookUserProfile>();
    // Set beforehand so that the null check on the copy proves the loaded picture is left behind.
    facebook->LoadedPhotoSmall = std::make_shared<const Utils::Texture>();
    auto copy = SocialUserProfile::FromObject(SocialUserProfilePtr(facebook));
    EXPECT_NE(copy, facebook);
    EXPECT_EQ(dynamic_cast<FacebookUserProfile*>(copy.get()), nullptr) << "a base-type copy";
    EXPECT_EQ(copy->LoadedPhotoSmall, nullptr);
    EXPECT_EQ(copy->ToJSONString(true), facebook->ToJSONString(true));
    // The base type's short form keeps the photo addresses the Facebook one leaves out.
    EXPECT_TRUE(copy->ToObject(false)->ContainsKey("photo_small"));
    EXPECT_FALSE(facebook->ToObject(false)->ContainsKey("photo_small"));

    // A null profile pointer and a plain number both give the empty profile, while a record is
    // read by the same key rules as JSON text, so "3" with "fb" becomes "FB3".
    EXPECT_EQ(SocialUserProfile::FromObject(SocialUserProfilePtr())->CombinedUserID(), "__");
    EXPECT_EQ(SocialUserProfile::FromObject(BrivoValue(5))->CombinedUserID(), "__");
    EXPECT_EQ(SocialUserProfile::FromObject(BrivoValue(BrivoObject::Create({{"id", "3"}, {"nt", "fb"}})))->CombinedUserID(),
              "FB3");
}

// Id and network code alone decide equality, even across the two types, and equal profiles must
// hash alike or hashed containers would miss them.
TEST(SocialUserProfile, EqualityAndHashIgnoreNamesAndCompareCaseSensitively) {
    auto a = Filled<SocialUserProfile>();
    auto b = std::make_shared<FacebookUserProfile>("42", "FB");
    b->FirstName = "Someone else";
    EXPECT_TRUE(a->Equals(b.get()));
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_EQ(std::hash<SocialUserProfile>{}(*a), std::hash<SocialUserProfile>{}(*b));
    EXPECT_EQ(a->ToString(), "FB42");

    EXPECT_FALSE(a->Equals(nullptr));
    EXPECT_FALSE(SocialUserProfile("42", "fb").Equals(a.get())) << "construction keeps the code as given";
    EXPECT_FALSE(SocialUserProfile("43", "FB").Equals(a.get()));
    EXPECT_TRUE(a->Equals("42", "FB"));
    EXPECT_FALSE(a->Equals("42", "VK"));

    SocialUserProfile c("1", "x");
    // The setter normalises the code, unlike the constructor, and the combined id follows each
    // setter: "VK1" becomes "VK2" once the id changes.
    c.SetNetworkType("vk");
    EXPECT_EQ(c.NetworkType(), "VK");
    EXPECT_EQ(c.CombinedUserID(), "VK1");
    c.SetId("2");
    EXPECT_EQ(c.CombinedUserID(), "VK2");
}

// Only the case of a code is forgiven. There is no trimming and no prefix match, so " fb" and
// "FBX" both fall to "__".
TEST(SocialNetworkType, GetCorrectValue) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"VK", "VK"}, {"vk", "VK"}, {"Mm", "MM"}, {"od", "OD"}, {"fB", "FB"},
        {"", "__"},   {"tw", "__"}, {"FBX", "__"}, {" fb", "__"}, {"__", "__"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(SocialNetworkType::GetCorrectValue(code), expected) << code;
}

// ---- the small photo

class PhotoTest : public ::testing::Test {
protected:
    PhotoTest() {
        EngineLog::SetEcho(false);
        // Two by two pixels of four bytes each make the 16 bytes.
        RgbaImage image{2, 2, std::vector<std::uint8_t>(16, 200)};
        auto bytes = EncodePng(image);
        png.assign(bytes.begin(), bytes.end());
        host.SetFile("/a.png", png, "image/png");
        host.SetFile("/b.png", png, "image/png");
    }
    // Each step runs a frame of zero length, so finished loads can be delivered without moving the
    // world's time. Gives false if the condition does not hold within ten seconds.
    bool FramesUntil(const std::function<bool()>& pred) {
        return Testing::WaitUntil(pred, 10s, [this] { world.RunFrame(Seconds(0)); });
    }
    // Declared before the host, so it is built first and destroyed last.
    World world;
    Corvel::Test::HttpHost host;
    std::string png;
};

// A null return means no load was started: either the callback already ran inside the call, or the
// address was not usable. A loader comes back only while a picture is still on its way.
TEST_F(PhotoTest, LoadPhotoSmallKeepsThePictureAndHandsItOverAtOnceLater) {
    auto profile = Filled<SocialUserProfile>();
    profile->PhotoSmallURL = host.Url("/a.png");
    Utils::TexturePtr got;
    auto loader = profile->LoadPhotoSmall([&](const Utils::TexturePtr& t) { got = t; });
    ASSERT_TRUE(loader);
    ASSERT_TRUE(FramesUntil([&] { return got != nullptr; }));
    EXPECT_EQ(profile->LoadedPhotoSmall, got);

    Utils::TexturePtr again;
    EXPECT_EQ(profile->LoadPhotoSmall([&](const Utils::TexturePtr& t) { again = t; }), nullptr);
    EXPECT_EQ(again, got);

    // Another profile with the same address is served from the loader's cache inside the call.
    auto other = Filled<SocialUserProfile>();
    other->PhotoSmallURL = host.Url("/a.png");
    Utils::TexturePtr cached;
    EXPECT_EQ(other->LoadPhotoSmall([&](const Utils::TexturePtr& t) { cached = t; }), nullptr);
    EXPECT_EQ(cached, got);
    // Three calls across two profiles cost a single request.
    EXPECT_EQ(host.RequestCount("/a.png"), 1u);

    // A blank or refused address loads nothing.
    for (const char* url : {"", "  ", "file:///etc/passwd"}) {
        auto blank = Filled<SocialUserProfile>();
        blank->PhotoSmallURL = url;
        EXPECT_EQ(blank->LoadPhotoSmall([&](const Utils::TexturePtr&) { ADD_FAILURE() << url; }), nullptr);
    }
}

TEST_F(PhotoTest, ANewAddressCancelsTheLoadOfTheOldOne) {
    Corvel::Test::HttpHost::Reply held;
    held.hold = true;
    held.body = png;
    host.SetReply("/slow.png", held);
    auto profile = Filled<SocialUserProfile>();
    profile->PhotoSmallURL = host.Url("/slow.png");
    int calls = 0;
    ASSERT_TRUE(profile->LoadPhotoSmall([&](const Utils::TexturePtr&) { ++calls; }));
    // The first request must have reached the host before the address changes, or there would be
    // no running load to cancel.
    ASSERT_TRUE(host.WaitForInFlight(1));

    profile->PhotoSmallURL = host.Url("/b.png");
    ASSERT_TRUE(profile->LoadPhotoSmall([&](const Utils::TexturePtr&) { ++calls; }));
    ASSERT_TRUE(FramesUntil([&] { return profile->LoadedPhotoSmall != nullptr; }));
    host.ReleaseHeld();
    // The cancelled caching load still completes and fills the cache, but calls nobody.
    ASSERT_TRUE(FramesUntil([&] { return Utils::SimpleImageLoader::CachedTexture(host.Url("/slow.png")) != nullptr; }));
    // Both callbacks share this counter. It is read only after the slow picture has reached the
    // cache, so a late call from the cancelled load would have made it 2.
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace Corvel::Social
