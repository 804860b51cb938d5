// A full disk under the preference store: the writes of values that must not be lost go through
// the verified writer, the real file store and the data folder's file layer, and the disk fills
// up between two of them, either by an injected failure halfway through the data or by a real
// file size limit of the process (the kernel refuses the bytes past it). The no-space popup shows,
// the file on disk is never half-written, a start while the disk is full reads every value stored
// before, and the popup's button stores the waiting values once there is room again.

#include "game/app/PlayerPrefsHelper.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/FilePreferences.h"
#include "platform/engine/TempFolder.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Corvel {
namespace {

struct DiskCase {
    const char* name;
    // Fills the disk for the store's folder; returns what frees it again.
    std::function<std::function<void()>(DataFolder&, const std::filesystem::path& file)> fill;
};

std::function<void()> InjectedFailure(DataFolder& folder, const std::filesystem::path&) {
    folder.SetWriteHook([](const std::filesystem::path&) { return false; });
    return [&folder] { folder.SetWriteHook({}); };
}

// The process may not grow a file past half the current file's size: the next file is cut off by
// the kernel (EFBIG) in the middle of its data.
std::function<void()> FileSizeLimit(DataFolder&, const std::filesystem::path& file) {
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = std::filesystem::file_size(file) / 2;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    return [before, previousHandler] {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
    };
}

class FaultsFullDiskTest : public ::testing::TestWithParam<DiskCase> {
protected:
    FaultsFullDiskTest() {
        EngineLog::SetEcho(false);
        previous_ = Preferences::Current();
        store_ = Open();
        Preferences::SetCurrent(store_);
        helper_ = &world_.engine().CreateObject("Prefs").AddComponent<PlayerPrefsHelper>();
        world_.RunFrame();
    }
    ~FaultsFullDiskTest() override {
        if (free_) free_();
        Preferences::SetCurrent(previous_);
    }

    std::shared_ptr<FilePreferences> Open() { return std::make_shared<FilePreferences>(folder_); }
    std::filesystem::path File() const { return temp_.Path() / FilePreferences::DEFAULT_FILE_NAME; }
    std::size_t FilesInFolder() const {
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(temp_.Path())) files += entry.is_regular_file();
        return files;
    }

    World world_;
    TempFolder temp_;
    std::shared_ptr<DataFolder> folder_ = std::make_shared<DataFolder>(temp_.Path());
    std::shared_ptr<Preferences> previous_;
    std::shared_ptr<FilePreferences> store_;
    PlayerPrefsHelper* helper_ = nullptr;
    std::function<void()> free_;
};

TEST_P(FaultsFullDiskTest, NothingIsHalfWrittenEveryValueReadsBackAndTheRetryStoresTheRest) {
    helper_->SetInt("currencyCount", 100);
    helper_->SetInt("currentLevel", 3);
    ASSERT_EQ(helper_->QueuedRetries(), 0u);
    const std::string before = temp_.Get(FilePreferences::DEFAULT_FILE_NAME);

    free_ = GetParam().fill(*folder_, File());
    helper_->SetInt("currencyCount", 160);
    helper_->SetString("installDate", std::string(200, '7'));
    EXPECT_EQ(helper_->QueuedRetries(), 2u);
    ASSERT_NE(helper_->NoSpacePopup(), nullptr);
    EXPECT_EQ(helper_->NoSpacePopup()->State(), PopupState::Showing);

    // The file on disk is the last complete one, and no piece of a new one lies beside it.
    EXPECT_EQ(temp_.Get(FilePreferences::DEFAULT_FILE_NAME), before);
    EXPECT_EQ(FilesInFolder(), 1u);
    {
        // A start while the disk is still full reads every value stored before it filled.
        auto restarted = Open();
        EXPECT_FALSE(restarted->LoadFailed());
        EXPECT_EQ(restarted->GetInt("currencyCount"), 100);
        EXPECT_EQ(restarted->GetInt("currentLevel"), 3);
        EXPECT_FALSE(restarted->HasKey("installDate"));
    }

    free_();
    free_ = nullptr;
    ASSERT_TRUE(helper_->NoSpacePopup()->GetButton(0)->Press());
    EXPECT_EQ(helper_->QueuedRetries(), 0u);
    auto restarted = Open();
    EXPECT_FALSE(restarted->LoadFailed());
    EXPECT_EQ(restarted->GetInt("currencyCount"), 160);
    EXPECT_EQ(restarted->GetInt("currentLevel"), 3);
    EXPECT_EQ(restarted->GetString("installDate"), std::string(200, '7'));
    EXPECT_EQ(FilesInFolder(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Disks, FaultsFullDiskTest,
                         ::testing::Values(DiskCase{"InjectedFailure", InjectedFailure},
                                           DiskCase{"FileSizeLimit", FileSizeLimit}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Corvel
