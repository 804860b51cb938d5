/*
 * Tests sealing, the memory store and the file store, including their failure paths. The sealing
 * tests use fixed keys and need no store, while the file tests work in a temporary folder with the
 * log captured. Constructing another FileSecretKeyStore over the same folder stands for a restart,
 * since its cache begins empty and the key has to come from the file.
 */
#include "platform/engine/SecretKeyStore.h"

#include "platform/engine/DataFolder.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace Corvel {
namespace {

std::vector<std::uint8_t> FixedKey(std::uint8_t fill) { return std::vector<std::uint8_t>(SecretKeyStore::KEY_BYTES, fill); }

TEST(SecretKeyStoreTest, SealOpensOnlyWithTheSameKeyContextAndBytes) {
    const auto key = FixedKey(7);
    const std::string secret = "s3cr3t-password";
    const auto sealed = SecretKeyStore::Seal(key, secret, "com.corvel.brivo.AuthKey");
    ASSERT_EQ(sealed.size(), SecretKeyStore::NONCE_BYTES + secret.size() + SecretKeyStore::TAG_BYTES);
    EXPECT_EQ(SecretKeyStore::Open(key, sealed, "com.corvel.brivo.AuthKey"), secret);
    // The search skips the nonce and covers ciphertext and tag, where the plain text must not
    // appear.
    EXPECT_EQ(std::string(sealed.begin() + SecretKeyStore::NONCE_BYTES, sealed.end()).find(secret), std::string::npos);

    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>& key, std::vector<std::uint8_t>& data, std::string& context)> change;
    };
    // Each row spoils one input and leaves the others intact, so a failure points to that input.
    // "cut short" leaves 27 bytes, one below the smallest sealed value.
    const Case cases[] = {
        {"other key", [](auto& k, auto&, auto&) { k = FixedKey(8); }},
        {"other context", [](auto&, auto&, auto& c) { c = "com.corvel.brivo.AuthUID"; }},
        {"nonce byte", [](auto&, auto& d, auto&) { d[0] ^= 1; }},
        {"cipher byte", [](auto&, auto& d, auto&) { d[SecretKeyStore::NONCE_BYTES] ^= 0x80; }},
        {"tag byte", [](auto&, auto& d, auto&) { d.back() ^= 1; }},
        {"cut short", [](auto&, auto& d, auto&) { d.resize(SecretKeyStore::NONCE_BYTES + SecretKeyStore::TAG_BYTES - 1); }},
        {"key of wrong size", [](auto& k, auto&, auto&) { k.pop_back(); }},
    };
    for (const auto& c : cases) {
        // Fresh copies for each row, since the change functions edit them in place.
        auto k = key;
        auto d = sealed;
        std::string context = "com.corvel.brivo.AuthKey";
        c.change(k, d, context);
        EXPECT_EQ(SecretKeyStore::Open(k, d, context), std::nullopt) << c.name;
    }
}

TEST(SecretKeyStoreTest, SealingTwiceGivesDifferentBytesAndEmptyTextRoundTrips) {
    const auto key = FixedKey(1);
    // Key, text and context are equal, so the difference comes from the random nonce.
    EXPECT_NE(SecretKeyStore::Seal(key, "same", "k"), SecretKeyStore::Seal(key, "same", "k"));
    EXPECT_EQ(SecretKeyStore::Open(key, SecretKeyStore::Seal(key, "", "k"), "k"), "");
    EXPECT_THROW(SecretKeyStore::Seal(std::vector<std::uint8_t>(16, 0), "x", "k"), std::invalid_argument);
}

TEST(SecretKeyStoreTest, MemoryStoreKeepsOneKeyPerName) {
    MemorySecretKeyStore store;
    const auto a = store.GetOrCreateKey("prefs");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size(), SecretKeyStore::KEY_BYTES);
    EXPECT_EQ(store.GetOrCreateKey("prefs"), a);
    EXPECT_NE(store.GetOrCreateKey("other"), a);
}

class FileSecretKeyStoreTest : public ::testing::Test {
protected:
    void SetUp() override { EngineLog::SetEcho(false); }
    TempFolder root_;
    // Built from root_'s path, so it must stay declared after root_.
    std::shared_ptr<DataFolder> folder_ = std::make_shared<DataFolder>(root_.Path());
    LogCapture log_;
};

TEST_F(FileSecretKeyStoreTest, KeyIsKeptInAnOwnerOnlyFileAndFoundByALaterRun) {
    const auto first = FileSecretKeyStore(folder_).GetOrCreateKey("prefs");
    ASSERT_TRUE(first);
    const auto path = root_.Path() / "keys" / "prefs.key";
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto perms = std::filesystem::status(path).permissions();
    // Masks out the owner's bits: only group and others must have no rights.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    // A new store (the next start of the program) reads the same key.
    EXPECT_EQ(FileSecretKeyStore(folder_).GetOrCreateKey("prefs"), first);
}

TEST_F(FileSecretKeyStoreTest, UnusableKeyFileOrNameGivesNothingAndKeepsTheFile) {
    const std::vector<std::uint8_t> junk = {1, 2, 3};
    ASSERT_EQ(folder_->Write("keys/prefs.key", junk), FileStatus::Ok);
    EXPECT_EQ(FileSecretKeyStore(folder_).GetOrCreateKey("prefs"), std::nullopt);
    // The three bytes must still be there, because a file of the wrong size is reported and not
    // replaced by a new key.
    EXPECT_EQ(folder_->Read("keys/prefs.key").bytes, junk);
    EXPECT_TRUE(log_.Contains("[SecretKeyStore] key file keys/prefs.key holds 3 bytes"));

    // ".." is refused by name, the empty string by its own test, and the others for the slash or
    // the space they contain.
    for (const char* bad : {"", "..", "../prefs", "a/b", "a b"}) {
        EXPECT_EQ(FileSecretKeyStore::FileNameOf(bad), std::nullopt) << bad;
        EXPECT_EQ(FileSecretKeyStore(folder_).GetOrCreateKey(bad), std::nullopt) << bad;
    }
}

TEST_F(FileSecretKeyStoreTest, FailedWriteGivesNothingAndALaterTryMakesTheKey) {
    folder_->SetWriteHook([](const std::filesystem::path&) { return false; });
    // One store serves both tries, so the second succeeds only if the first left neither a cached
    // key nor a remembered failure.
    FileSecretKeyStore store(folder_);
    EXPECT_EQ(store.GetOrCreateKey("prefs"), std::nullopt);
    EXPECT_TRUE(log_.Contains("[SecretKeyStore] cannot write key file keys/prefs.key"));
    folder_->SetWriteHook(nullptr);
    EXPECT_TRUE(store.GetOrCreateKey("prefs"));
}

}  // namespace
}  // namespace Corvel
