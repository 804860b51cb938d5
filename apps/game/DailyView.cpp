/*
 * Builds the daily bonus popup: seven day cells in two rows, the wallet, an ad button and a close
 * button. Each cell is a DailyButton with its own button, gift label, progress bar and coin burst,
 * and PopupDaily on the popup's root receives the cells and the other changing parts. Nothing here
 * decides which day can be taken or pays out coins; the one click handled here is Close. As in the
 * builder for any registered popup, the objects are made when the popup is, not on registering.
 */
#include "apps/game/DailyView.h"

#include "apps/game/UiArt.h"
#include "apps/game/UiWidgets.h"
#include "apps/game/ViewParts.h"
#include "game/meta/PopupDaily.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/RectTransform.h"

#include <string>

using namespace Corvel;
using namespace UiWidgets;

namespace DailyView {

namespace {

constexpr Color kCell{0.99f, 0.97f, 0.92f, 1};
constexpr Color kTrack{0.78f, 0.76f, 0.7f, 1};
constexpr Vector2 kCellSize{210, 280};
constexpr Vector2 kPanelSize{1000, 1240};

// Adds a small emitter at the parent's centre, used by the day cells and the ad button alike. The
// end colour is the start gold with zero alpha, so the coins fade out.
ParticleSystem& CoinBurst(GameObject& parent) {
    auto& o = ViewParts::Element("Coins", parent, {0.5f, 0.5f}, {0, 0}, {10, 10});
    auto& particles = o.AddComponent<ParticleSystem>();
    particles.startColor = kGold;
    particles.endColor = {kGold.r, kGold.g, kGold.b, 0};
    particles.startSize = 24;
    particles.endSize = 8;
    particles.startSpeed = 500;
    particles.startLifetime = 0.6f;
    return particles;
}

// Takes the day counted from 0 and shows it counted from 1, so day 6 is the cell captioned "Day
// 7".
DailyButton& DayCell(GameObject& panel, int day, Vector2 at) {
    auto& image = ViewParts::Panel(("Day" + std::to_string(day + 1)).c_str(), panel, at, kCellSize, kCell);
    // The whole cell is the click surface of its button, while the coin picture on top lets the
    // pointer through.
    image.raycastTarget = true;
    auto& cell = image.gameObject();
    auto& button = cell.AddComponent<Button>();
    button.targetGraphic = &image;
    auto& dayButton = cell.AddComponent<DailyButton>();
    dayButton.takeButton = &button;
    ViewParts::Label("Caption", cell, "Day " + std::to_string(day + 1), {0, 100}, {200, 60}, 40, kDark);
    auto& coin = ViewParts::Element("Coin", cell, {0.5f, 0.5f}, {0, 10}, {90, 90}).AddComponent<Image>();
    coin.sprite = UiArt::Coin(64);
    coin.raycastTarget = false;
    // The seventh day's gift is a chest of the last day's coins.
    dayButton.coinCount = &ViewParts::Label("Gift", cell, day == 6 ? "+5" : "", {0, -62}, {200, 56}, 44, kDark);
    auto& track = ViewParts::Panel("Track", cell, {0, -112}, {170, 26}, kTrack, 12);
    auto& fill = ViewParts::Panel("Fill", track.gameObject(), {0, 0}, {170, 26}, kGreen, 12);
    // A filled image shows a fraction of itself from one side, so the progress bar grows without
    // the picture being resized.
    fill.type = ImageType::Filled;
    fill.fillMethod = FillMethod::Horizontal;
    auto& progress = track.gameObject().AddComponent<ProgressIndicator>();
    progress.fill = &fill;
    // Set after the fill is attached, so the bar starts out empty.
    progress.SetValue(0);
    dayButton.progressor = &progress;
    dayButton.coinParticles = &CoinBurst(cell);
    return dayButton;
}

}  // namespace

PopupTemplate Template() {
    return PopupTemplate(POPUP_NAME, [](Popup& p) {
        // Hiding destroys the popup, so each opening builds its cells anew.
        p.destroyOnHide = true;
        ViewParts::Fill("Dim", p.gameObject(), kDim);
        // Holds the panel but not the dim, so what PopupDaily does to its container leaves the
        // darkened background as it is.
        auto& container = GameObject::Create("Container", &p.gameObject());
        auto& rect = container.AddComponent<RectTransform>();
        rect.StretchToParent();
        auto& panel = ViewParts::Panel("Panel", container, {0, 0}, kPanelSize, kPanel).gameObject();
        ViewParts::Label("Title", panel, "Daily bonus", {0, 530}, {800, 100}, 64, kDark);

        auto& daily = p.gameObject().AddComponent<PopupDaily>();
        daily.container = &rect;
        auto& coin = ViewParts::Element("WalletCoin", panel, {0.5f, 0.5f}, {-70, 420}, {80, 80}).AddComponent<Image>();
        coin.sprite = UiArt::Coin(64);
        coin.raycastTarget = false;
        daily.coinText = &ViewParts::Label("Wallet", panel, "0", {40, 420}, {200, 80}, 56, kDark);

        for (int d = 0; d < 7; ++d) {
            const bool top = d < 4;
            // Four cells above, three below, 230 units apart and centred: days 0 to 3 run from x =
            // -345 to 345, days 4 to 6 from -230 to 230. With cells 210 wide that leaves gaps of
            // 20.
            const float x = top ? -345.0f + 230.0f * static_cast<float>(d) : -230.0f + 230.0f * static_cast<float>(d - 4);
            // Pushed in day order, so an index into dailyButtons is the day counted from 0.
            daily.dailyButtons.push_back(&DayCell(panel, d, {x, top ? 210.0f : -100.0f}));
        }

        auto& ad = CaptionButton("AdButton", panel, "+1 coin", {-150, -420}, {460, 130}, kBlue);
        Badge(ad.gameObject(), "AD", {190, 40}, kGold);
        // Gets no listener here; the button is just passed to PopupDaily.
        daily.adButton = &ad;
        daily.adPs = &CoinBurst(ad.gameObject());
        auto& close = CaptionButton("Close", panel, "Close", {260, -420}, {300, 130}, kGrey);
        // Checked on each click, as the handler must not reach a popup that is already destroyed.
        Ref<Popup> popup(p);
        close.onClick.AddListener([popup] {
            if (auto* q = popup.Get()) q->Hide();
        });
    });
}

void Register(PopupManager& popups) { popups.Register(Template()); }

}  // namespace DailyView
