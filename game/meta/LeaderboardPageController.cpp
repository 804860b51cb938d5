/*
 * Feeds the recycling list from a map of records that fills as replies arrive. Show asks the
 * controller for a first portion; the first "ok" reply fixes the own record, and from then on
 * GetCellView itself asks for what is missing as rows come into view. Which portions were asked is
 * kept in the controller, not here, so both objects must be alive for loading to go on. Scrolling
 * after a reload or on reopening waits one frame in a routine, which Hide cancels.
 */
#include "game/meta/LeaderboardPageController.h"

#include "game/app/LocaleManager.h"
#include "game/meta/LeaderboardUserItem.h"
#include "platform/runtime/EngineLog.h"

#include <algorithm>

using Corvel::Utils::LocaleManager;

namespace {

// Formats the UTC calendar day, as the time point is floored to whole days with no time zone
// applied.
std::string MonthDay(const std::optional<std::chrono::system_clock::time_point>& t) {
    unsigned month = 1, day = 1;
    if (t) {
        const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(*t)};
        month = static_cast<unsigned>(date.month());
        day = static_cast<unsigned>(date.day());
    }
    return LocaleManager::FormatString(LeaderboardPageController::MONTH_KEY_PREFIX + std::to_string(month),
                                       {std::to_string(day)});
}

}  // namespace

void LeaderboardPageController::Awake() {
    instance_ = this;
    // The scroller must be assigned before Awake runs, since the data source is set just here.
    if (auto* list = leaderboardScroller.Get()) list->SetDataSource(this);
}

void LeaderboardPageController::SetActive(const Corvel::Ref<Corvel::GameObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}

// Indexes count from 0 and places from 1: index 249 looks up place 250.
const LeaderboardPageController::Record* LeaderboardPageController::RecordAt(int dataIndex) const {
    auto it = _leaderboardRecords.find(dataIndex + 1);
    return it == _leaderboardRecords.end() ? nullptr : &it->second;
}

bool LeaderboardPageController::RequestPortion(int portion) {
    auto* controller = LeaderboardController::Instance();
    if (!controller) return false;
    Corvel::Ref<LeaderboardPageController> self = this;
    return controller->RequestPortion(
        portion, [self](const std::string& errorCode, const std::string& boardID, const LeaderboardController::Records& list,
                        const Record& own, float timeLeft, int period, int startTS, int endTS) {
            if (auto* page = self.Get()) page->OnLeaderboardGet(errorCode, boardID, list, own, timeLeft, period, startTS, endTS);
        });
}

void LeaderboardPageController::Show() {
    if (auto* c = container.Get()) {
        // A second Show while the page is open must not restart the loading or the scroll.
        if (c->ActiveSelf()) return;
        c->SetActive(true);
        SetActive(preloader, !_self);
    }
    auto* controller = LeaderboardController::Instance();
    if (controller) RefreshTitle(controller->LeaderboardStartDate, controller->LeaderboardEndDate);
    else RefreshTitle(std::nullopt, std::nullopt);
    // A known own record means that a reply has already been taken, so reopening sends no request
    // from here.
    if (_self) {
        if (gameObject().ActiveInHierarchy()) StartRoutine(ScrollNextFrame());
        return;
    }
    if (!controller) {
        Corvel::EngineLog::Error("[LeaderboardPageController] no leaderboard controller to ask");
        return;
    }
    // With the own place 250 the first portion is 249 / 80 = 3, places 241 to 320; without a
    // record it is the top of the board.
    const int portion = controller->Self ? LeaderboardController::PortionOf(controller->Self->place) : 0;
    // The set lives in the controller and outlasts a page, so portions asked earlier would
    // otherwise be refused and this page would get no reply for them.
    controller->ClearRequestedPortion();
    RequestPortion(portion);
}

void LeaderboardPageController::Hide() {
    SetActive(container, false);
    // A scroll still waiting for its next frame must not run on a closed page.
    StopAllRoutines();
}

void LeaderboardPageController::RefreshTitle(const std::optional<TimePoint>& start, const std::optional<TimePoint>& end) {
    if (auto* title = leaderboardTitleText.Get()) title->SetText(MonthDay(start) + " - " + MonthDay(end));
}

void LeaderboardPageController::OnLeaderboardGet(const std::string& errorCode, const std::string&,
                                                 const LeaderboardController::Records& list, const Record& self, float,
                                                 int, int, int) {
    if (errorCode != "ok") return;
    // The own record comes with every "ok" reply, also one without rows (a small board).
    if (!_self) {
        _self = self;
        // When the first portion was a guess, this fetches the player's own: after places 1 to 80
        // and an own place of 250 it asks portion 3. If that portion was the one just answered,
        // the controller refuses the repeat.
        RequestPortion(LeaderboardController::PortionOf(self.place));
        SetActive(preloader, false);
    }
    const int maxPlace = LeaderboardController::MAX_PLACE;
    int first = 0, last = 0;
    for (const auto& record : list) {
        if (record.place < 1 || record.place > maxPlace) {
            Corvel::EngineLog::Error("[LeaderboardPageController] a row with place " + std::to_string(record.place) +
                                     " is dropped");
            continue;
        }
        if (first == 0) first = record.place;
        last = record.place;
        _leaderboardRecords[record.place] = record;
    }
    // The own place counts even before its row has arrived, so there is an index to scroll to:
    // rows up to 80 and an own place of 250 give 250 rows. The clamp keeps a huge place from
    // growing the list past MAX_PLACE.
    rowCount_ = std::max({rowCount_, last, std::clamp(_self->place, 0, maxPlace)});

    auto* scroller = leaderboardScroller.Get();
    if (!scroller) return;
    // The range runs from the first to the last accepted row in list order. With no accepted row,
    // first stays 0 and the list just reloads.
    if (first != 0 && first <= _self->place && _self->place <= last) {
        scroller->ReloadData(0);
        if (gameObject().ActiveInHierarchy()) StartRoutine(JumpNextFrame());
    } else {
        scroller->ReloadData();
    }
}

Corvel::ListCell* LeaderboardPageController::GetCellView(Corvel::RecyclingListView& list, int dataIndex, int cellIndex) {
    Corvel::ListCell& cell = list.GetCellView(itemTemplate);
    auto* item = cell.gameObject().GetComponentInChildren<LeaderboardUserItem>(true);
    if (const Record* record = RecordAt(dataIndex)) {
        if (item) item->SetData(*record);
    } else {
        // The cell keeps its height in the list while hidden, and the placeholder with id 0
        // replaces whatever the reused view showed before.
        cell.gameObject().SetActive(false);
        Record placeholder;
        placeholder.place = dataIndex + 1;
        if (item) item->SetData(placeholder);
    }
    // Until the own record is known, the portion asked by Show is still pending and decides what
    // to load next.
    if (_self) {
        const int portion = dataIndex / REQUEST_PORTION_SIZE;
        auto* controller = LeaderboardController::Instance();
        if (controller && !controller->RequestedPortions.contains(portion)) {
            Corvel::EngineLog::Log(std::string(LOG_PREFIX) + "Request Additional UserData => DataIndex : " +
                                   std::to_string(dataIndex) + " ; CellIndex : " + std::to_string(cellIndex) +
                                   " ; Portion : " + std::to_string(portion));
            RequestPortion(portion);
            // The following portion is loaded ahead: row index 100 is in portion 1, so places 81
            // to 160 and 161 to 240 are asked together.
            RequestPortion(portion + 1);
        }
    }
    return &cell;
}

void LeaderboardPageController::ScrollToTop() { ScrollToIndex(0); }

void LeaderboardPageController::ScrollToUsersPlace() {
    // An own place of 0 scrolls to the top instead of to index -1.
    if (_self) ScrollToIndex(std::max(_self->place - 1, 0));
}

void LeaderboardPageController::ScrollToIndex(int index) {
    if (auto* list = leaderboardScroller.Get())
        list->JumpToDataIndex(index, SCROLL_VIEW_OFFSET, 0, true, Corvel::Ease::InOutCubic, SCROLL_SECONDS);
}

void LeaderboardPageController::JumpToUsersPlace() {
    auto* list = leaderboardScroller.Get();
    if (!list || !_self || _self->place < 1) return;
    // Puts the middle of the row in the middle of the view. For place 250 in a view of 850, with
    // rows of 170, that is 249 * 170 - 425 + 85 = 41990.
    list->SetScrollPosition(list->GetScrollPositionForDataIndex(_self->place - 1) - list->viewSize / 2 + HALF_ROW);
}

Corvel::Routine LeaderboardPageController::ScrollNextFrame() {
    co_await Corvel::NextFrame();
    ScrollToUsersPlace();
}

Corvel::Routine LeaderboardPageController::JumpNextFrame() {
    co_await Corvel::NextFrame();
    JumpToUsersPlace();
}
