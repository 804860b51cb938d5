#include "backend/session/EncryptedSharedPrefs.h"

#include "backend/transport/BrivoPrefs.h"
#include "platform/engine/Crypto.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/FilePreferences.h"
#include "platform/engine/MemoryPreferences.h"
#include "platform/engine/SecretKeyStore.h"
#include "platform/engine/TempFolder.h"

#include <gtest/gtest.h>

namespace Corvel {
namespace {

// A key store that cannot keep any key (an unwritable data folder).
class NoKeys : public SecretKeyStore {
public:
    std::optional<Key> GetOrCreateKey(std::string_view) override { return std::nullopt; }
};

class EncryptedSharedPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        Preferences::SetCurrent(engine_);
    }
    void TearDown() override {
        SharedPrefs::SetStore(nullptr);
        Preferences::SetCurrent(nullptr);
    }
    std::shared_ptr<EncryptedSharedPrefs> Make(std::shared_ptr<SecretKeyStore> keys) {
        return std::make_shared<EncryptedSharedPrefs>(nullptr, std::move(keys));
    }

    LogCapture log_;
    std::shared_ptr<MemoryPreferences> engine_ = std::make_shared<MemoryPreferences>();
    std::shared_ptr<MemorySecretKeyStore> keys_ = std::make_shared<MemorySecretKeyStore>();
};

TEST_F(EncryptedSharedPrefsTest, CredentialsAreSealedUnderTheirKeysAndSavedAtOnce) {
    auto prefs = Make(keys_);
    prefs->SetString(BrivoPrefs::AUTH_UID(), "device-login-77");
    prefs->SetString(BrivoPrefs::AUTH_KEY(), "device-password-99");
    EXPECT_EQ(engine_->SaveCount(), 2);

    for (const auto& [key, plain] : {std::pair{BrivoPrefs::AUTH_UID(), "device-login-77"},
                                     std::pair{BrivoPrefs::AUTH_KEY(), "device-password-99"}}) {
        const std::string stored = engine_->GetString(key);
        EXPECT_EQ(stored.rfind(EncryptedSharedPrefs::SEALED_PREFIX, 0), 0u) << key;
        EXPECT_EQ(stored.find(plain), std::string::npos) << key;
        EXPECT_EQ(prefs->GetString(key), plain) << key;
        EXPECT_EQ(prefs->GetString(key, "d"), plain) << key;
    }
    // A value sealed under one key does not open under the other.
    engine_->SetString(BrivoPrefs::AUTH_UID(), engine_->GetString(BrivoPrefs::AUTH_KEY()));
    EXPECT_EQ(prefs->GetString(BrivoPrefs::AUTH_UID()), "");

    prefs->DeleteKey(BrivoPrefs::AUTH_KEY());
    EXPECT_FALSE(engine_->HasKey(BrivoPrefs::AUTH_KEY()));
    EXPECT_EQ(prefs->GetString(BrivoPrefs::AUTH_KEY(), "none"), "none");
    EXPECT_EQ(engine_->SaveCount(), 3);
    EXPECT_FALSE(log_.Contains("device-password-99"));
    EXPECT_FALSE(log_.Contains("device-login-77"));
}

TEST_F(EncryptedSharedPrefsTest, OtherKeysPassThroughInTheClearWithoutSaving) {
    auto prefs = Make(keys_);
    prefs->SetString(BrivoPrefs::LOGIN_USER_ID(), "1001");
    prefs->SetInt(BrivoPrefs::AUTH_BIND_DONE("fb"), 1);
    EXPECT_EQ(engine_->GetString(BrivoPrefs::LOGIN_USER_ID()), "1001");
    EXPECT_EQ(prefs->GetInt(BrivoPrefs::AUTH_BIND_DONE("fb"), 0), 1);
    EXPECT_EQ(prefs->GetString(BrivoPrefs::LOGIN_USER_ID(), "0"), "1001");
    EXPECT_EQ(prefs->GetString("missing", "0"), "0");
    EXPECT_EQ(engine_->SaveCount(), 0);
}

TEST_F(EncryptedSharedPrefsTest, PlainValueOfAnOlderBuildIsReadAndRewrittenSealed) {
    engine_->SetString(BrivoPrefs::AUTH_KEY(), "old-plain-password");
    auto prefs = Make(keys_);
    EXPECT_EQ(prefs->GetString(BrivoPrefs::AUTH_KEY()), "old-plain-password");
    const std::string stored = engine_->GetString(BrivoPrefs::AUTH_KEY());
    EXPECT_EQ(stored.rfind(EncryptedSharedPrefs::SEALED_PREFIX, 0), 0u);
    EXPECT_EQ(engine_->SaveCount(), 1);
    // Read again: from the sealed value, no second rewrite.
    EXPECT_EQ(prefs->GetString(BrivoPrefs::AUTH_KEY()), "old-plain-password");
    EXPECT_EQ(engine_->GetString(BrivoPrefs::AUTH_KEY()), stored);
    EXPECT_EQ(engine_->SaveCount(), 1);
    EXPECT_FALSE(log_.Contains("old-plain-password"));
}

TEST_F(EncryptedSharedPrefsTest, SealedValueThatDoesNotOpenReadsAsMissingAndStays) {
    const std::string foreign =
        std::string(EncryptedSharedPrefs::SEALED_PREFIX) +
        Base64Encode(SecretKeyStore::Seal(std::vector<std::uint8_t>(32, 9), "pw", BrivoPrefs::AUTH_KEY()));
    const std::string cases[] = {
        foreign,                                             // another install's key
        std::string(EncryptedSharedPrefs::SEALED_PREFIX) + "not base64!",
        std::string(EncryptedSharedPrefs::SEALED_PREFIX) + Base64Encode("short"),
        std::string(EncryptedSharedPrefs::SEALED_PREFIX),
    };
    auto prefs = Make(keys_);
    for (const auto& stored : cases) {
        engine_->SetString(BrivoPrefs::AUTH_KEY(), stored);
        EXPECT_EQ(prefs->GetString(BrivoPrefs::AUTH_KEY(), "dflt"), "dflt") << stored;
        EXPECT_EQ(engine_->GetString(BrivoPrefs::AUTH_KEY()), stored);
    }
    EXPECT_GE(log_.Count("[EncryptedSharedPrefs]"), std::size(cases));
    // The next write replaces the damaged value.
    prefs->SetString(BrivoPrefs::AUTH_KEY(), "new");
    EXPECT_EQ(prefs->GetString(BrivoPrefs::AUTH_KEY()), "new");
}

TEST_F(EncryptedSharedPrefsTest, WithoutAKeyTheValueLivesForThisRunOnly) {
    engine_->SetString(BrivoPrefs::AUTH_KEY(), "stale");
    auto prefs = Make(std::make_shared<NoKeys>());
    prefs->SetString(BrivoPrefs::AUTH_KEY(), "fresh-secret");
    EXPECT_EQ(prefs->GetString(BrivoPrefs::AUTH_KEY()), "fresh-secret");
    EXPECT_FALSE(engine_->HasKey(BrivoPrefs::AUTH_KEY()));
    EXPECT_TRUE(log_.Contains("kept for this run only"));
    prefs->DeleteKey(BrivoPrefs::AUTH_KEY());
    EXPECT_EQ(prefs->GetString(BrivoPrefs::AUTH_KEY()), "");
}

TEST_F(EncryptedSharedPrefsTest, InstallWrapsTheStoreOnce) {
    SharedPrefs::SetStore(nullptr);
    EncryptedSharedPrefs::Install();
    auto first = SharedPrefs::Store();
    ASSERT_TRUE(std::dynamic_pointer_cast<EncryptedSharedPrefs>(first));
    EncryptedSharedPrefs::Install();
    EXPECT_EQ(SharedPrefs::Store(), first);
}

TEST(EncryptedSharedPrefsFileTest, PreferencesFileHoldsNoPasswordAndTheNextRunReadsIt) {
    EngineLog::SetEcho(false);
    TempFolder root;
    auto folder = std::make_shared<DataFolder>(root.Path());
    {
        auto file = std::make_shared<FilePreferences>(folder);
        Preferences::SetCurrent(file);
        EncryptedSharedPrefs prefs(nullptr, std::make_shared<FileSecretKeyStore>(folder));
        prefs.SetString(BrivoPrefs::AUTH_UID(), "uid-5");
        prefs.SetString(BrivoPrefs::AUTH_KEY(), "pass-word-5");
        // No explicit Save: the store saved on the write.
    }
    const std::string text = folder->Read(FilePreferences::DEFAULT_FILE_NAME).Text();
    EXPECT_NE(text.find(BrivoPrefs::AUTH_KEY()), std::string::npos);
    EXPECT_EQ(text.find("pass-word-5"), std::string::npos);
    EXPECT_EQ(text.find("uid-5"), std::string::npos);

    auto reopened = std::make_shared<FilePreferences>(folder);
    Preferences::SetCurrent(reopened);
    EncryptedSharedPrefs next(nullptr, std::make_shared<FileSecretKeyStore>(folder));
    EXPECT_EQ(next.GetString(BrivoPrefs::AUTH_KEY()), "pass-word-5");
    EXPECT_EQ(next.GetString(BrivoPrefs::AUTH_UID()), "uid-5");
    Preferences::SetCurrent(nullptr);
}

}  // namespace
}  // namespace Corvel
