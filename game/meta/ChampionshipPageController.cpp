/*
 * Drives the championship tab from its own "champ.get" replies. Show sends a request, and
 * OnChampionshipGet turns the reply into rows, panels and a running title timer; when the timer
 * runs out it sends the next request, which starts the cycle again. The list view pulls its rows
 * from _champPlayers through the data source methods, so that vector has to be changed before the
 * list is reloaded.
 */
#include "game/meta/ChampionshipPageController.h"

#include "game/app/LocaleManager.h"
#include "game/meta/ChampionshipUserItem.h"
#include "game/meta/PluralRule.h"
#include "platform/runtime/EngineLog.h"

#include <algorithm>
#include <cstdio>

using Corvel::Utils::LocaleManager;

namespace {

std::string TwoDigits(long long v) {
    char text[24];
    // Two digits are a minimum: 5 gives "05", while 120 stays "120".
    std::snprintf(text, sizeof text, "%02lld", v);
    return text;
}

}  // namespace

// Localised text keeps only the largest unit, rounded down: 90061 seconds give 1 with its day
// word, 3661 give 1 with its hour word, and 59 give "00:59". Not localised, 90061 give
// "01:01:01:01". Negative input counts as 0 and gives "00:00".
std::string ChampionshipPageController::GetTextTimeFormat(long long seconds, bool localized) {
    if (seconds < 0) seconds = 0;
    const long long days = seconds / 86400, hours = seconds / 3600 % 24, minutes = seconds / 60 % 60,
                    secs = seconds % 60;
    if (localized) {
        if (days > 0) return std::to_string(days) + " " + PluralRule::Word(DAYS_FAMILY, days);
        if (hours > 0) return std::to_string(hours) + " " + PluralRule::Word(HOURS_FAMILY, hours);
        return TwoDigits(minutes) + ":" + TwoDigits(secs);
    }
    if (days > 0) return TwoDigits(days) + ":" + TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(secs);
    if (seconds >= 3600) return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(secs);
    return TwoDigits(minutes) + ":" + TwoDigits(secs);
}

void ChampionshipPageController::Awake() {
    instance_ = this;
    if (auto* list = championshipScroller.Get()) list->SetDataSource(this);
}

void ChampionshipPageController::SetActive(const Corvel::Ref<Corvel::GameObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}

bool ChampionshipPageController::RequestTournament() {
    auto* controller = ChampionshipController::Instance();
    if (!controller) {
        Corvel::EngineLog::Error("[ChampionshipPageController] no championship controller to ask");
        return false;
    }
    // The page may be gone when the reply arrives; the empty Ref then drops it.
    Corvel::Ref<ChampionshipPageController> self = this;
    return controller->GetChampionshipData([self](const std::string& errorCode, int state, int place, int timeLeft,
                                                  const ChampionshipController::Players& players,
                                                  const ChampionshipController::Infos& infos) {
        if (auto* page = self.Get()) page->OnChampionshipGet(errorCode, state, place, timeLeft, players, infos);
    });
}

void ChampionshipPageController::Show() {
    // Showing a page that is already open sends no second request.
    if (auto* c = container.Get(); c && c->ActiveSelf()) return;
    SetActive(container, true);
    SetActive(preloader, true);
    RequestTournament();
}

void ChampionshipPageController::Hide() {
    SetActive(container, false);
    // Ends the countdown too, so a hidden page doesn't send the request that follows its end.
    StopAllRoutines();
}

void ChampionshipPageController::ClearRows() {
    // Emptied before the reload, because the list asks GetNumberOfCells for the new count.
    _champPlayers.clear();
    if (auto* list = championshipScroller.Get()) list->ReloadData(0);
}

void ChampionshipPageController::OnChampionshipGet(const std::string& errorCode, int state, int place, int timeLeft,
                                                   const ChampionshipController::Players& players,
                                                   const ChampionshipController::Infos& infos) {
    SetActive(preloader, false);
    ChampionshipController::OnChampUserPlaceUpdated.Raise(place);
    if (ChampionshipController::IsSwitchedOff(errorCode)) {
        SetActive(championshipEnd, true);
        if (auto* title = ChampOnTitle.Get()) title->SetText(LocaleManager::GetString(TITLE_FINISHED));
        return;
    }
    if (errorCode != "ok") return;
    _userPlace = place;

    if (state == ChampionshipController::STATE_FINISHED || state == ChampionshipController::STATE_COLLECTED) {
        SetActive(leadersButton, false);
        ClearRows();
        // Sent without a callback, so this second reply goes to the controller's OnChampGet, which
        // opens the finish popup when the prize is not yet collected.
        if (auto* controller = ChampionshipController::Instance()) controller->GetChampionshipData();
        SetActive(championshipEnd, true);
        // Stops the timer of the previous reply first; two running at once would both write the
        // title and both send a request at the end.
        StopAllRoutines();
        if (gameObject().ActiveInHierarchy()) StartRoutine(TitleTimer(timeLeft, true));
        return;
    }
    if (state != ChampionshipController::STATE_RUNNING) return;

    // The player already sees the new tournament here, so the controller no longer queues its
    // start popup for it.
    if (auto* controller = ChampionshipController::Instance()) controller->ChampionshipIsFinished = false;
    SetActive(leadersButton, true);
    SetActive(championshipEnd, false);
    ClearRows();
    StopAllRoutines();
    if (gameObject().ActiveInHierarchy()) StartRoutine(TitleTimer(timeLeft, false));

    // An index past the end or an empty entry gives an empty profile.
    auto info = [&infos](std::size_t i) { return i < infos.size() && infos[i] ? *infos[i] : std::string(); };
    _champPlayers.reserve(players.size());
    for (std::size_t b = 0; b < players.size(); ++b) {
        ChampPlayerFullInfo row;
        row.Player = players[b];
        if (row.Player.id == 0) {
            row.PlayerInfo = info(0);
        } else {
            // The player's own profile comes first, so the others above the player are one later.
            const bool abovePlayer = static_cast<long long>(b) < static_cast<long long>(place) - 1;
            // With place 3, rows 0 and 1 take profiles 1 and 2, the player's row 2 takes profile
            // 0, and row 3 takes profile 3. The signed casts above keep place 0 right: the limit
            // is then -1 and no row counts as above.
            row.PlayerInfo = info(abovePlayer ? b + 1 : b);
        }
        // The prize follows the row's position, counted from 1, so the players have to arrive in
        // place order.
        row.Reward = ChampionshipController::RewardForPlace(static_cast<int>(b) + 1);
        if (row.Player.id == 0) Self = row;
        _champPlayers.push_back(std::move(row));
    }
    if (auto* list = championshipScroller.Get()) list->ReloadData();
    if (gameObject().ActiveInHierarchy()) StartRoutine(JumpNextFrame());
}

void ChampionshipPageController::WriteTitle(long long seconds, bool finished) {
    const std::string text = GetTextTimeFormat(seconds, true);
    // Only 0 seconds give this text, since longer times show at least "00:01" or a day or hour
    // word. StopAllRoutines also ends the timer that called.
    if (text == "00:00") {
        if (auto* title = ChampOnTitle.Get()) title->SetText(LocaleManager::GetString(TITLE_FINISHED));
        StopAllRoutines();
        return;
    }
    if (auto* title = ChampOnTitle.Get())
        title->SetText(LocaleManager::FormatString(finished ? TITLE_WAITING : TITLE_RUNNING, {text}));
}

// Starting from 2, it writes 2, waits, writes 1, waits, and then asks for the tournament again, so
// the request goes out after as many steps as there were seconds. Starting from 0, WriteTitle
// shows the finished title and no request follows. A negative start leaves the title alone.
Corvel::Routine ChampionshipPageController::TitleTimer(long long seconds, bool finished) {
    long long t = seconds;
    while (t >= 0) {
        WriteTitle(t, finished);
        --t;
        co_await Corvel::WaitSeconds(TIMER_STEP_SECONDS);
        if (t == 0) {
            RequestTournament();
            co_return;
        }
    }
}

Corvel::Routine ChampionshipPageController::JumpNextFrame() {
    co_await Corvel::NextFrame();
    JumpToUsersPlace();
}

int ChampionshipPageController::GetNumberOfCells(Corvel::RecyclingListView&) {
    return static_cast<int>(_champPlayers.size());
}

float ChampionshipPageController::GetCellViewSize(Corvel::RecyclingListView&, int) { return ROW_SIZE; }

Corvel::ListCell* ChampionshipPageController::GetCellView(Corvel::RecyclingListView& list, int dataIndex, int) {
    Corvel::ListCell& cell = list.GetCellView(itemTemplate);
    // An index outside the rows still returns a cell, only without new data in it.
    if (auto* item = cell.gameObject().GetComponentInChildren<ChampionshipUserItem>(true);
        item && dataIndex >= 0 && dataIndex < static_cast<int>(_champPlayers.size()))
        item->SetData(_champPlayers[static_cast<std::size_t>(dataIndex)], dataIndex);
    return &cell;
}

void ChampionshipPageController::ScrollToTop() { ScrollToIndex(0); }

void ChampionshipPageController::ScrollToUsersPlace() {
    // Places count from 1 and rows from 0; max keeps the index at 0 when Self is known but the
    // place is 0.
    if (Self || _userPlace != 0) ScrollToIndex(std::max(_userPlace - 1, 0));
}

void ChampionshipPageController::ScrollToIndex(int index) {
    if (auto* list = championshipScroller.Get())
        list->JumpToDataIndex(index, SCROLL_VIEW_OFFSET, 0, true, Corvel::Ease::InOutCubic, SCROLL_SECONDS);
}

void ChampionshipPageController::JumpToUsersPlace() {
    auto* list = championshipScroller.Get();
    if (!list || _userPlace < 1) return;
    // Puts the middle of the player's row at the middle of the view. For a row starting at 850 in
    // a view of 1000, the position is 850 - 500 + 85 = 435, so the view's middle lies at 935, half
    // a row below the row's start.
    list->SetScrollPosition(list->GetScrollPositionForDataIndex(_userPlace - 1) - list->viewSize / 2 + HALF_ROW);
}
