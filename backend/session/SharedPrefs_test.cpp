/*
 * Checks the spelling of the preference keys, then that SharedPrefs reads and writes the engine
 * store by default, follows a change of that store, and hands its calls to a replacement. The
 * fixture puts an in-memory store under Preferences, so tests can look at both ends of the path.
 */
#include "backend/session/SharedPrefs.h"

#include "backend/transport/BrivoPrefs.h"
#include "platform/engine/MemoryPreferences.h"

#include <gtest/gtest.h>

#include <map>

namespace Corvel {
namespace {

// Stored values are found again by these exact texts, so a changed key would lose what earlier
// runs have saved.
TEST(BrivoPrefsTest, KeysArePrefixedNames) {
    // AUTH_BIND_DONE without an argument ends in an underscore, so appending "fb" gives the same
    // key as passing "fb".
    const std::pair<std::string, const char*> cases[] = {
        {BrivoPrefs::AUTH_UID(), "com.corvel.brivo.AuthUID"},
        {BrivoPrefs::AUTH_KEY(), "com.corvel.brivo.AuthKey"},
        {BrivoPrefs::AUTH_BIND_DONE(), "com.corvel.brivo.AuthBinded_"},
        {BrivoPrefs::AUTH_BIND_DONE("fb"), "com.corvel.brivo.AuthBinded_fb"},
        {BrivoPrefs::AUTH_BIND_DONE() + "fb", "com.corvel.brivo.AuthBinded_fb"},
        {BrivoPrefs::LOGIN_USER_ID(), "com.corvel.brivo.LoginUserID"},
        {BrivoPrefs::WEBSOCKET_URL_INDEX(), "com.corvel.brivo.WebSocketUrlIndex"},
        {BrivoPrefs::UDP_URL_INDEX(), "com.corvel.brivo.UdpUrlIndex"},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(key, expected);
}

class SharedPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_shared<MemoryPreferences>();
        Preferences::SetCurrent(engine_);
        // Drops a store that another test may have installed, so calls reach engine_ again.
        SharedPrefs::SetStore(nullptr);
    }
    // Both settings are global and would otherwise carry over into later tests.
    void TearDown() override {
        SharedPrefs::SetStore(nullptr);
        Preferences::SetCurrent(nullptr);
    }
    std::shared_ptr<MemoryPreferences> engine_;
};

TEST_F(SharedPrefsTest, MissingKeysGiveEmptyTextOrTheDefault) {
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_KEY()), "");
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::LOGIN_USER_ID(), "0"), "0");
    EXPECT_EQ(SharedPrefs::GetInt(BrivoPrefs::AUTH_BIND_DONE("fb"), 0), 0);
}

TEST_F(SharedPrefsTest, WritesAreVisibleBothWaysThroughTheEngineStore) {
    SharedPrefs::SetString(BrivoPrefs::AUTH_UID(), "uid-1");
    SharedPrefs::SetInt(BrivoPrefs::AUTH_BIND_DONE("fb"), 1);
    EXPECT_EQ(engine_->GetString("com.corvel.brivo.AuthUID"), "uid-1");
    EXPECT_EQ(engine_->GetInt("com.corvel.brivo.AuthBinded_fb"), 1);

    // Now the other direction: values written straight to the engine store are read through
    // SharedPrefs.
    engine_->SetInt(BrivoPrefs::UDP_URL_INDEX(), 2);
    engine_->SetString(BrivoPrefs::LOGIN_USER_ID(), "42");
    EXPECT_EQ(SharedPrefs::GetInt(BrivoPrefs::UDP_URL_INDEX(), 0), 2);
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::LOGIN_USER_ID(), "0"), "42");

    SharedPrefs::DeleteKey(BrivoPrefs::AUTH_UID());
    EXPECT_FALSE(engine_->HasKey(BrivoPrefs::AUTH_UID()));
    EXPECT_EQ(engine_->SaveCount(), 0);  // no forced save
}

TEST_F(SharedPrefsTest, FollowsTheEngineStoreInstalledLater) {
    auto other = std::make_shared<MemoryPreferences>();
    // The EngineSharedPrefs from SetUp stays installed; only the engine store beneath it changes,
    // so this fails if it held on to the first one.
    Preferences::SetCurrent(other);
    SharedPrefs::SetString("k", "v");
    EXPECT_EQ(other->GetString("k"), "v");
    EXPECT_FALSE(engine_->HasKey("k"));
}

// Stands in for a store that changes values on the way, as a protecting wrapper would.
class PrefixingStore : public ISharedPrefs {
public:
    void DeleteKey(const std::string& key) override { values.erase(key); }
    // Tests for the key first, because operator[] on a map would insert a missing key.
    int GetInt(const std::string& key, int d) override { return ints.count(key) ? ints[key] : d; }
    void SetInt(const std::string& key, int v) override { ints[key] = v; }
    // Goes through the two-argument form, so the prefix is removed in one place.
    std::string GetString(const std::string& key) override { return GetString(key, ""); }
    std::string GetString(const std::string& key, const std::string& d) override {
        // Cuts the four characters of "enc:", so "enc:secret" reads back as "secret"; a default is
        // returned untouched because it never had the prefix.
        return values.count(key) ? values[key].substr(4) : d;
    }
    void SetString(const std::string& key, const std::string& v) override { values[key] = "enc:" + v; }
    std::map<std::string, std::string> values;
    std::map<std::string, int> ints;
};

TEST_F(SharedPrefsTest, ReplacedStoreGetsEveryCallAndNullRestoresTheEngineStore) {
    auto store = std::make_shared<PrefixingStore>();
    SharedPrefs::SetStore(store);
    SharedPrefs::SetString(BrivoPrefs::AUTH_KEY(), "secret");
    EXPECT_EQ(store->values[BrivoPrefs::AUTH_KEY()], "enc:secret");
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_KEY()), "secret");
    // The replacement does not forward, so nothing may reach the engine store.
    EXPECT_FALSE(engine_->HasKey(BrivoPrefs::AUTH_KEY()));

    SharedPrefs::SetStore(nullptr);
    // Arrives without "enc:", which shows that the replacement is no longer in the path.
    SharedPrefs::SetString(BrivoPrefs::AUTH_KEY(), "plain");
    EXPECT_EQ(engine_->GetString(BrivoPrefs::AUTH_KEY()), "plain");
}

}  // namespace
}  // namespace Corvel
