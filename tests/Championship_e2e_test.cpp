// The meta-game's championship and leaderboard end to end against the local server program with
// its rival players: the player wins levels (the level session's "level.finished" and
// "game.finish" and then its hooks, as a won level sends them), and the leaderboard controller
// follows the player's place up the board, the page shows the rows around it, and the
// championship controller learns the running tournament. The waits only bound how long the
// loopback may take.

#include "backend/api/BrivoApi.h"
#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/session/SharedPrefs.h"
#include "backend/transport/BrivoClient.h"
#include "backend/transport/BrivoConfig.h"
#include "game/app/IndicationShowPopup.h"
#include "game/level/LevelController.h"
#include "game/meta/ChampBoardWiring.h"
#include "game/meta/ChampionshipController.h"
#include "game/meta/LeaderboardController.h"
#include "game/meta/LeaderboardPageController.h"
#include "game/meta/LeaderboardUserItem.h"
#include "platform/engine/SecretKeyStore.h"
#include "platform/engine/TempFolder.h"
#include "platform/engine/World.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RecyclingListView.h"
#include "tests/LocalServerClient.h"
#include "tests/LocalServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using namespace Corvel;
using namespace Corvel::Brivo;
using namespace std::chrono_literals;
using Corvel::Testing::LocalServerProcess;

class ChampionshipEndToEndTest : public ::testing::Test {
protected:
    ChampionshipEndToEndTest() {
        EngineLog::SetEcho(false);
        SecretKeyStore::SetCurrent(keys_);
        std::filesystem::create_directory_symlink(CORVEL_LOCAL_SERVER_CONTENT, data_.Path() / "content");
    }
    ~ChampionshipEndToEndTest() override {
        ChampBoardWiring::Disconnect();
        BrivoCommunicator::DestroyInstance();
        server_.reset();
        SharedPrefs::SetStore(nullptr);
        SecretKeyStore::SetCurrent(nullptr);
    }

    // The program with its default rivals on the board and in the championship.
    void StartAndLogIn() {
        server_.emplace(LocalServerProcess::FreePorts(data_.Path()));
        ASSERT_TRUE(server_->WaitStarted()) << server_->Output();
        Corvel::Testing::PointClientAt(server_->Ports().ws);
        auto comm = BrivoCommunicator::Instance();
        comm->StartCommunicator(true, Dispatcher::Main());
        BrivoApi::Initialize();
        ASSERT_TRUE(WaitFor([&] { return comm->LoggedIn(); }));
        bool attributes = false;
        BrivoApi::UserAttr()->GetAll([&](const std::string& code, std::shared_ptr<UserAttributes>) {
            EXPECT_EQ(code, "ok");
            attributes = true;
        });
        ASSERT_TRUE(WaitFor([&] { return attributes; }));
    }

    bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            world_.RunFrame(Seconds(0));
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // What a won level sends and then asks through the level session's hooks.
    void WinLevel() {
        bool finished = false, counted = false;
        BrivoApi::Action()->LevelFinished([&](const std::string& code) {
            EXPECT_EQ(code, "ok");
            finished = true;
        });
        BrivoApi::Action()->GameFinish(1, [&](const std::string& code) {
            EXPECT_EQ(code, "ok");
            counted = true;
        });
        ASSERT_TRUE(WaitFor([&] { return finished && counted; }));
        // The replies come in the order asked, so the championship's answer follows the place's.
        champReplies_ = 0;
        auto& hooks = LevelController::Services();
        hooks.GetUserPlace();
        hooks.GetChampionshipData();
        ASSERT_TRUE(WaitFor([&] { return champReplies_ > 0; }));
    }

    World world_;
    std::shared_ptr<MemorySecretKeyStore> keys_ = std::make_shared<MemorySecretKeyStore>();
    TempFolder data_;
    std::optional<LocalServerProcess> server_;
    LeaderboardController* board_ = nullptr;
    ChampionshipController* championship_ = nullptr;
    int champReplies_ = 0;
    std::vector<Ref<IndicationShowPopup>> indicators_;
};

TEST_F(ChampionshipEndToEndTest, WinningLevelsRaisesThePlayersPlaceOnTheBoardAmongTheRivals) {
    StartAndLogIn();
    const int userId = BrivoCommunicator::Instance()->Auth()->UserID();
    ASSERT_GT(userId, 0);

    auto indicator = ObjectTemplate("Move", [this](GameObject& o) {
        o.AddComponent<Popup>();
        auto& show = o.AddComponent<IndicationShowPopup>();
        show.userPlaceText = &GameObject::Create("Place", &o).AddComponent<Text>();
        show.arrowUpObject = &GameObject::Create("Up", &o);
        show.arrowDownObject = &GameObject::Create("Down", &o);
        show.arrowUpObject->SetActive(false);
        show.arrowDownObject->SetActive(false);
        indicators_.emplace_back(&show);
    });
    auto& boardObject = world_.engine().CreateObject("Leaderboard");
    boardObject.SetActive(false);
    board_ = &boardObject.AddComponent<LeaderboardController>();
    board_->leaderBoardMovePopup = indicator;
    boardObject.SetActive(true);
    auto& champObject = world_.engine().CreateObject("Championship");
    championship_ = &champObject.AddComponent<ChampionshipController>();
    ChampionshipController::OnChampUserPlaceUpdated +=
        Event<int>::Make(this, nullptr, [this](int) { ++champReplies_; });
    ChampBoardWiring::Connect();

    // At start the controllers ask by themselves: the board has its rivals from place 81 on, and
    // a player who finished nothing yet is not on it.
    ASSERT_TRUE(WaitFor([&] { return board_->Self.has_value() && championship_->ChampinshipIsEnable; }));
    EXPECT_EQ(board_->UserPlace, 0);
    EXPECT_GT(championship_->UserPlace, 1);  // the rival bots lead a fresh player

    WinLevel();
    const int firstPlace = board_->UserPlace;
    EXPECT_GT(firstPlace, 100);  // one finished level is far down the board
    for (int i = 0; i < 12; ++i) WinLevel();
    const int laterPlace = board_->UserPlace;
    EXPECT_LT(laterPlace, firstPlace);
    // The moves after the first place showed the indicator, always upwards with the new place.
    ASSERT_FALSE(indicators_.empty());
    for (const auto& shown : indicators_) {
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->arrowUpObject->ActiveSelf());
        EXPECT_FALSE(shown->arrowDownObject->ActiveSelf());
    }
    EXPECT_EQ(indicators_.back()->userPlaceText->GetText(), std::to_string(laterPlace));

    // The leaderboard page shows the portion around the player with the player's own row.
    auto& pageObject = world_.engine().CreateObject("LeaderboardPage");
    pageObject.SetActive(false);
    auto& page = pageObject.AddComponent<LeaderboardPageController>();
    page.container = &GameObject::Create("Container", &pageObject);
    page.container->SetActive(false);
    page.leaderboardScroller = &page.container->AddComponent<RecyclingListView>();
    page.leaderboardScroller->viewSize = 850;
    page.itemTemplate = CellTemplate{"Row", [](GameObject& cell) {
                                         auto& item = cell.AddComponent<LeaderboardUserItem>();
                                         item.nameText = &GameObject::Create("Name", &cell).AddComponent<Text>();
                                     }};
    pageObject.SetActive(true);
    // The page starts from the controller's record of the start, taken before the player was on
    // the board; the record it gets back is the player's of now.
    page.Show();
    ASSERT_TRUE(WaitFor([&] { return page.OwnRecord() && page.RecordAt(laterPlace - 1); }));
    EXPECT_EQ(page.OwnRecord()->place, laterPlace);
    EXPECT_EQ(page.RecordAt(laterPlace - 1)->id, userId);
    EXPECT_GE(page.RowCount(), laterPlace);
    ASSERT_NE(page.RecordAt(0), nullptr);  // the rivals at the top
    EXPECT_GT(page.RecordAt(0)->score, page.OwnRecord()->score);

    // The championship counted the won levels: the player has points in the running round.
    int points = -1, place = 0;
    ASSERT_TRUE(championship_->GetChampionshipData(
        [&](const std::string& code, int state, int p, int, const ChampionshipController::Players& players,
            const ChampionshipController::Infos&) {
            EXPECT_EQ(code, "ok");
            EXPECT_EQ(state, ChampionshipController::STATE_RUNNING);
            place = p;
            for (const auto& player : players)
                if (player.id == 0) points = player.pts;
        }));
    ASSERT_TRUE(WaitFor([&] { return points >= 0; }));
    EXPECT_EQ(points, 13);
    EXPECT_EQ(championship_->UserPlace, place);
    ChampionshipController::OnChampUserPlaceUpdated.RemoveOwner(this);
}

}  // namespace
