#pragma once
// ChampionshipPageController: the championship tab of the profile popup. It asks the server for
// the tournament ("champ.get" through the championship controller, with its own handler), fills
// a recycling list with one row per participant in place order (the player's own row is Self),
// writes the time left into the title once a second, and shows the end panel while the
// tournament is over or switched off.
//
// Rows are 170 units high. The reply's profile list holds the player's own profile first and the
// others in place order; a list shorter than that leaves the rows it cannot fill without a
// profile. Instance is the live page (null once it is destroyed). Main thread only.

#include "game/meta/ChampionshipController.h"
#include "game/meta/IScrollingPage.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/RecyclingListView.h"
#include "platform/ui/Text.h"

#include <optional>
#include <string>
#include <vector>

class ChampionshipPageController : public Corvel::Component, public Corvel::IListDataSource, public IScrollingPage {
public:
    static constexpr float ROW_SIZE = 170;
    static constexpr float HALF_ROW = 85;
    static constexpr float SCROLL_VIEW_OFFSET = 0.45f;  // share of the view where a jump puts the row
    static constexpr double SCROLL_SECONDS = 0.5;
    static constexpr double TIMER_STEP_SECONDS = 1.0;  // scaled
    static constexpr const char* TITLE_FINISHED = "CHAMP_TOURNAMENT_FINISH";
    static constexpr const char* TITLE_RUNNING = "CHAMP_TOURNAMENT_TIMER";
    static constexpr const char* TITLE_WAITING = "CHAMP_TOURNAMENT_WAIT_TIMER";
    static constexpr const char* DAYS_FAMILY = "TIME_DAYS_";
    static constexpr const char* HOURS_FAMILY = "TIME_HOURS_";

    static ChampionshipPageController* Instance() { return instance_.Get(); }

    // The time text of `seconds`: localised, whole days or
    // hours with their word, else mm:ss; not localised, dd:hh:mm:ss, hh:mm:ss or mm:ss.
    static std::string GetTextTimeFormat(long long seconds, bool localized);

    std::optional<ChampPlayerFullInfo> Self;

    // ---- scene-set
    Corvel::Ref<Corvel::GameObject> container;
    Corvel::Ref<Corvel::RecyclingListView> championshipScroller;
    Corvel::CellTemplate itemTemplate;  // its view carries a ChampionshipUserItem
    Corvel::Ref<Corvel::GameObject> preloader;
    Corvel::Ref<Corvel::GameObject> leadersButton;
    Corvel::Ref<Corvel::Text> ChampOnTitle;
    Corvel::Ref<Corvel::GameObject> championshipEnd;

    void Show();
    void Hide();
    void OnChampionshipGet(const std::string& errorCode, int state, int place, int timeLeft,
                           const ChampionshipController::Players& players, const ChampionshipController::Infos& infos);

    const std::vector<ChampPlayerFullInfo>& Rows() const { return _champPlayers; }
    int UserPlace() const { return _userPlace; }

    // ---- the list's data source
    int GetNumberOfCells(Corvel::RecyclingListView& list) override;
    float GetCellViewSize(Corvel::RecyclingListView& list, int dataIndex) override;
    Corvel::ListCell* GetCellView(Corvel::RecyclingListView& list, int dataIndex, int cellIndex) override;

    // ---- IScrollingPage
    void ScrollToTop() override;
    void ScrollToUsersPlace() override;
    void ScrollToIndex(int index);
    void JumpToUsersPlace();

protected:
    void Awake() override;

private:
    bool RequestTournament();
    void ClearRows();
    void WriteTitle(long long seconds, bool finished);
    Corvel::Routine TitleTimer(long long seconds, bool finished);
    Corvel::Routine JumpNextFrame();
    static void SetActive(const Corvel::Ref<Corvel::GameObject>& object, bool active);

    std::vector<ChampPlayerFullInfo> _champPlayers;
    int _userPlace = 0;

    static inline Corvel::Ref<ChampionshipPageController> instance_;
};
