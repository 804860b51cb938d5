#pragma once
// LeaderboardPageController: the leaderboard tab of the profile popup. It shows the board of
// finished levels as a recycling list, loaded in portions of 80 rows: first the portion around
// the player, then the portions that scroll into sight (and the one after each). The player's row
// is centred when its portion arrives; reopening the page only scrolls back to it.
//
// Rows are kept in a sparse map by place, so that a reply naming a far place costs one entry and
// not a row for every place before it; the row count grows with the places seen (never shrinks)
// and stops at LeaderboardController::MAX_PLACE, and a record with a place outside 1..MAX_PLACE
// is logged and dropped. A row whose record has not arrived is hidden.
//
// Instance is the live page (null once it is destroyed). Main thread only.

#include "game/meta/IScrollingPage.h"
#include "game/meta/LeaderboardController.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/RecyclingListView.h"
#include "platform/ui/Text.h"

#include <map>
#include <optional>
#include <string>

class LeaderboardPageController : public Corvel::Component, public Corvel::IListDataSource, public IScrollingPage {
public:
    using Record = LeaderboardController::Record;
    using TimePoint = LeaderboardController::TimePoint;

    static constexpr const char* LEADERBOARD_ID = LeaderboardController::LEADERBOARD_ID;
    static constexpr int REQUEST_PORTION_SIZE = LeaderboardController::REQUEST_PORTION_SIZE;
    static constexpr float ROW_SIZE = 170;
    static constexpr float HALF_ROW = 85;
    static constexpr float SCROLL_VIEW_OFFSET = 0.45f;
    static constexpr double SCROLL_SECONDS = 0.5;
    static constexpr const char* MONTH_KEY_PREFIX = "DATE_MONTH_";
    static constexpr const char* LOG_PREFIX = "[LeaderboardController] ";

    static LeaderboardPageController* Instance() { return instance_.Get(); }

    // ---- scene-set
    Corvel::Ref<Corvel::GameObject> container;
    Corvel::Ref<Corvel::RecyclingListView> leaderboardScroller;
    Corvel::Ref<Corvel::Text> leaderboardTitleText;
    Corvel::CellTemplate itemTemplate;  // its view carries a LeaderboardUserItem
    Corvel::Ref<Corvel::GameObject> preloader;

    void Show();
    void Hide();
    // "<start> - <end>" by the localised month names; a date not known yet reads as 1 January.
    void RefreshTitle(const std::optional<TimePoint>& start, const std::optional<TimePoint>& end);
    void OnLeaderboardGet(const std::string& errorCode, const std::string& boardID,
                          const LeaderboardController::Records& list, const Record& self, float timeLeft, int period,
                          int startTS, int endTS);

    const std::optional<Record>& OwnRecord() const { return _self; }
    int RowCount() const { return rowCount_; }
    const Record* RecordAt(int dataIndex) const;

    // ---- the list's data source
    int GetNumberOfCells(Corvel::RecyclingListView& list) override { return rowCount_; }
    float GetCellViewSize(Corvel::RecyclingListView&, int) override { return ROW_SIZE; }
    Corvel::ListCell* GetCellView(Corvel::RecyclingListView& list, int dataIndex, int cellIndex) override;

    // ---- IScrollingPage
    void ScrollToTop() override;
    void ScrollToUsersPlace() override;
    void ScrollToIndex(int index);
    void JumpToUsersPlace();

protected:
    void Awake() override;

private:
    bool RequestPortion(int portion);
    Corvel::Routine ScrollNextFrame();
    Corvel::Routine JumpNextFrame();
    static void SetActive(const Corvel::Ref<Corvel::GameObject>& object, bool active);

    std::map<int, Record> _leaderboardRecords;  // by place
    int rowCount_ = 1;
    std::optional<Record> _self;

    static inline Corvel::Ref<LeaderboardPageController> instance_;
};
