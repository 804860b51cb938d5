/*
 * Supplies the popup template whose builder assembles the prize wheel and connects its parts to a
 * WheelPopup component. The builder fills that component's fields with the texts, buttons,
 * particles and turning face it creates, and WheelPopup runs the spin through them. Prizes and
 * sparkles are children of the face and turn with it, while the pointer, coins and buttons hang on
 * the panel and stay still. Register has to run before the popup is opened by name.
 */
#include "apps/game/WheelView.h"

#include "apps/game/RewardArt.h"
#include "apps/game/UiArt.h"
#include "apps/game/UiWidgets.h"
#include "apps/game/ViewParts.h"
#include "game/meta/WheelPopup.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <numbers>
#include <string>

using namespace Corvel;
using namespace UiWidgets;

namespace WheelView {

namespace {

constexpr Vector2 kPanelSize{1000, 1500};

// The end colour is the same gold at zero alpha, so the particles fade out without changing hue.
ParticleSystem& Sparkle(GameObject& parent, Vector2 at) {
    auto& o = ViewParts::Element("Sparkle", parent, {0.5f, 0.5f}, at, {10, 10});
    auto& particles = o.AddComponent<ParticleSystem>();
    particles.startColor = kGold;
    particles.endColor = {kGold.r, kGold.g, kGold.b, 0};
    particles.startSize = 22;
    particles.endSize = 6;
    particles.startSpeed = 400;
    particles.startLifetime = 0.8f;
    return particles;
}

}  // namespace

PopupTemplate Template() {
    return PopupTemplate(WheelPopup::POPUP_NAME, [](Popup& p) {
        p.destroyOnHide = true;
        ViewParts::Fill("Dim", p.gameObject(), kDim);
        auto& panel = ViewParts::Panel("Panel", p.gameObject(), {0, 0}, kPanelSize, kPanel).gameObject();
        auto& wheel = p.gameObject().AddComponent<WheelPopup>();

        auto& coin = ViewParts::Element("WalletCoin", panel, {0.5f, 0.5f}, {-70, 660}, {80, 80}).AddComponent<Image>();
        coin.sprite = UiArt::Coin(64);
        coin.raycastTarget = false;
        wheel.UserCoinsText = &ViewParts::Label("Wallet", panel, "0", {40, 660}, {200, 80}, 56, kDark);

        auto& face = ViewParts::Element("Wheel", panel, {0.5f, 0.5f}, {0, WHEEL_Y}, {WHEEL_SIZE, WHEEL_SIZE});
        auto& faceImage = face.AddComponent<Image>();
        faceImage.sprite = RewardArt::WheelFace(512);
        faceImage.raycastTarget = false;
        wheel.Wheel = face.GetComponent<RectTransform>();
        for (int i = 0; i < WheelPopup::SECTORS_COUNT; ++i) {
            // Sector i sits at 90 - 36 i degrees of the face; its prize reads outwards.
            const float degrees = 90.0f - WheelPopup::SECTOR_DEGREES * static_cast<float>(i);
            // Sector 3 gives 90 - 108 = -18 degrees, so with a radius of 270.6 its prize sits near
            // (257, -84) on the unturned face.
            const float rad = degrees * std::numbers::pi_v<float> / 180;
            const float radius = WHEEL_SIZE * 0.33f;
            const Vector2 at{radius * std::cos(rad), radius * std::sin(rad)};
            const int prize = WheelPopup::SECTORS_REWARDS[static_cast<std::size_t>(i)];
            // A sector with a reward of zero shows a dash.
            auto& label = ViewParts::Label(("Prize" + std::to_string(i)).c_str(), face, prize ? std::to_string(prize) : "-",
                                           at, {160, 80}, 60, kLight);
            // This turns the label by -36 degrees per sector, so a prize stands upright once its
            // sector is at the top, under the pointer.
            label.gameObject().transform().localEulerAngles = {0, 0, degrees - 90};
            // Pushed in sector order, so the index in this list is the sector's index.
            wheel.WheelSectorsParticles.push_back(&Sparkle(face, at));
        }
        // Centred on the wheel's upper rim, at y = 140 + 410 = 550. It is created after the face
        // so that it is drawn over it.
        auto& pointer = ViewParts::Element("Pointer", panel, {0.5f, 0.5f}, {0, WHEEL_Y + WHEEL_SIZE / 2}, {90, 110})
                            .AddComponent<Image>();
        pointer.sprite = RewardArt::Pointer(64);
        pointer.raycastTarget = false;

        auto& spin = CaptionButton("SpinButton", panel, "Spin", {-230, -470}, {400, 140}, kGreen);
        wheel.CommonSpinButton = &spin;
        // The badge sticks out over the button's upper right corner: 170 + 48 passes the half
        // width of 200. It starts empty, and its label is handed to the component to carry the
        // price.
        auto& price = Badge(spin.gameObject(), "", {170, 50}, kGold);
        wheel.SpinPriceText = price.GetComponentInChildren<Text>();
        auto& ad = CaptionButton("AdSpinButton", panel, "Free spin", {230, -470}, {400, 140}, kBlue);
        Badge(ad.gameObject(), "AD", {170, 50}, kGold);
        wheel.AdSpinButton = &ad;
        auto& close = CaptionButton("Close", panel, "Close", {0, -640}, {360, 120}, kGrey);
        // The listener holds a Ref rather than the builder's reference, and checks it before
        // hiding, because the popup is destroyed on hide.
        Ref<Popup> popup(p);
        close.onClick.AddListener([popup] {
            if (auto* q = popup.Get()) q->Hide();
        });
    });
}

void Register(PopupManager& popups) { popups.Register(Template()); }

}  // namespace WheelView
