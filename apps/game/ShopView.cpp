/*
 * Builds the widgets of the shop's popups and of the menu's VIP button, and connects them to the
 * game components that run them. Each builder adds its component to the popup's root object and
 * stores pointers to the labels and buttons that the component fills or listens to, so many texts
 * start empty. The helpers at the top hold the common look. Register must have run before a popup
 * can be opened by its name, as the menu's VIP button does.
 */
#include "apps/game/ShopView.h"

#include "apps/game/ShopArt.h"
#include "apps/game/UiArt.h"
#include "apps/game/ViewParts.h"
#include "game/app/Rotate.h"
#include "game/meta/MenuPurchaseButtons.h"
#include "game/meta/OfferPopup.h"
#include "game/meta/PopupIapPreloader.h"
#include "game/meta/PopupMarket.h"
#include "game/meta/PopupTip.h"
#include "game/meta/ShopButton.h"
#include "game/meta/VipBonus.h"
#include "game/meta/VipPopup.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>

using namespace Corvel;

namespace {

constexpr Color kShopBack{0.12f, 0.17f, 0.3f, 1};
constexpr Color kRow{0.95f, 0.92f, 0.84f, 1};
constexpr Color kGreen{0.2f, 0.7f, 0.35f, 1};
constexpr Color kPurple{0.45f, 0.25f, 0.65f, 1};
constexpr Color kVipPanel{0.24f, 0.15f, 0.38f, 1};
constexpr Color kOrange{0.95f, 0.55f, 0.15f, 1};
constexpr Color kGold{0.98f, 0.78f, 0.2f, 1};
constexpr Color kClose{0.85f, 0.3f, 0.3f, 1};
constexpr Color kBadge{0.88f, 0.22f, 0.25f, 1};
constexpr Color kPanel{0.93f, 0.89f, 0.78f, 1};
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kDark{0.16f, 0.18f, 0.24f, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.55f, 1};
constexpr Color kLight{0.98f, 0.98f, 0.98f, 1};
constexpr Color kPale{0.82f, 0.78f, 0.9f, 1};
constexpr Color kWhite{1, 1, 1, 1};

constexpr Vector2 kCentre{0.5f, 0.5f};
constexpr Vector2 kTop{0.5f, 1};
constexpr Vector2 kTopRight{1, 1};

Text& LabelAt(const char* name, GameObject& parent, Vector2 anchor, Vector2 position, Vector2 size, std::string text,
              float fontSize, Color color) {
    auto& t = ViewParts::Element(name, parent, anchor, position, size).AddComponent<Text>(std::move(text));
    t.fontSize = fontSize;
    t.alignment = TextAnchor::MiddleCenter;
    t.color = color;
    // Labels lie over buttons and panels, so they stay out of ray casts and leave the tap to what
    // is under them.
    t.raycastTarget = false;
    return t;
}

Image& Picture(const char* name, GameObject& parent, Vector2 anchor, Vector2 position, float size, SpritePtr sprite,
               Color color = kWhite) {
    auto& image = ViewParts::Element(name, parent, anchor, position, {size, size}).AddComponent<Image>();
    image.sprite = std::move(sprite);
    // The default white keeps a sprite's own colours; the play glyph and the ring are given a tint
    // by some callers.
    image.color = color;
    image.preserveAspect = true;
    image.raycastTarget = false;
    return image;
}

// A rounded button with a caption; returns the button, its caption is its first Text.
Button& RoundedButton(const char* name, GameObject& parent, Vector2 anchor, Vector2 position, Vector2 size,
                      Color color, std::string caption, float fontSize, Color captionColor = kLight) {
    auto& o = ViewParts::Element(name, parent, anchor, position, size);
    auto& image = o.AddComponent<Image>();
    // A sliced sprite stretches in the middle and keeps its corners, so this one small picture
    // serves buttons of different sizes and shapes.
    image.sprite = UiArt::RoundedPanel(64, 24);
    image.type = ImageType::Sliced;
    image.color = color;
    auto& button = o.AddComponent<Button>();
    // The caption box has the button's full size around its centre, so the text is centred
    // whatever the button measures.
    LabelAt("Caption", o, kCentre, {0, 0}, size, std::move(caption), fontSize, captionColor);
    return button;
}

// Dereferenced unchecked: meant for buttons from RoundedButton, which adds a caption before a
// caller can add anything else.
Text& CaptionOf(Button& button) { return *button.gameObject().GetComponentInChildren<Text>(true); }

void CloseButton(Popup& p, GameObject& parent, Vector2 anchor, Vector2 position) {
    auto& close = RoundedButton("Close", parent, anchor, position, {120, 120}, kClose, "X", 60);
    // The listener keeps a plain pointer. The button hangs below this popup's own object, so it
    // doesn't outlive what it points to.
    Popup* popup = &p;
    close.onClick.AddListener([popup] { popup->Hide(true); });
}

// Prepares a burst of fading coins without starting it; its small element just marks the point
// they fly from.
ParticleSystem& CoinBurst(GameObject& parent) {
    auto& particles = ViewParts::Element("CoinBurst", parent, kCentre, {0, 0}, {10, 10}).AddComponent<ParticleSystem>();
    particles.startColor = kGold;
    // The same gold with alpha 0, so the particles fade out without turning dark on the way.
    particles.endColor = {kGold.r, kGold.g, kGold.b, 0};
    particles.startSize = 26;
    particles.endSize = 8;
    particles.startSpeed = 380;
    particles.startLifetime = 0.6f;
    return particles;
}

// Returns the panel for the widgets, while callers put their component on the popup's root. It
// also sets destroyOnHide, which the builders that don't use this helper set themselves.
GameObject& DimmedPanel(Popup& p, Vector2 size, Color color) {
    p.destroyOnHide = true;
    // Made before the panel so that it lies behind it.
    ViewParts::Fill("Dim", p.gameObject(), kDim);
    return ViewParts::Panel("Panel", p.gameObject(), {0, 0}, size, color).gameObject();
}

// One row of the shop: its picture, its amount and the price button on the right.
ShopButton& ShopRow(const char* name, GameObject& container, int row, SpritePtr icon, Color buttonColor,
                    std::string sku, std::string amount, std::string price) {
    // Rows are 200 apart and 180 tall, which leaves gaps of 20: row 0 is at y = -110 and row 2 at
    // -510.
    auto& o = ViewParts::Element(name, container, kTop, {0, -110.0f - 200.0f * static_cast<float>(row)}, {960, 180});
    auto& back = o.AddComponent<Image>();
    back.sprite = UiArt::RoundedPanel(64, 24);
    back.type = ImageType::Sliced;
    back.color = kRow;
    // The background takes no taps, which leaves the Buy button as the part of the row that
    // reacts.
    back.raycastTarget = false;
    auto& item = o.AddComponent<ShopButton>();
    item.sku = std::move(sku);
    auto& picture = Picture("Icon", o, kCentre, {-370, 0}, 140, std::move(icon));
    // A child of the picture, so the coins fly out from the middle of the icon.
    item.coinPs = &CoinBurst(picture.gameObject());
    item.coinCount = &LabelAt("Amount", o, kCentre, {-120, 0}, {320, 130}, std::move(amount), 64, kDark);
    auto& button = RoundedButton("Buy", o, kCentre, {275, 0}, {350, 130}, buttonColor, std::move(price), 48);
    item.button = &button;
    // The price is the button's own caption, so changing priceText relabels the button.
    item.priceText = &CaptionOf(button);
    return item;
}

}  // namespace

namespace ShopView {

PopupTemplate Shop() {
    return PopupTemplate(PopupMarket::POPUP_NAME, [](Popup& p) {
        p.destroyOnHide = true;
        auto& root = p.gameObject();
        ViewParts::Fill("Back", root, kShopBack);
        auto& market = root.AddComponent<PopupMarket>();
        LabelAt("Title", root, kTop, {0, -110}, {800, 120}, "Coin shop", 72, kLight);
        Picture("Coin", root, kTop, {-110, -270}, 110, UiArt::Coin(128));
        market.coinText = &LabelAt("Count", root, kTop, {60, -270}, {260, 110}, "0", 80, kGold);
        // Written out instead of calling CloseButton, which returns nothing, because the market
        // needs the button for exitBt.
        auto& close = RoundedButton("Close", root, kTopRight, {-100, -110}, {120, 120}, kClose, "X", 60);
        Popup* popup = &p;
        close.onClick.AddListener([popup] { popup->Hide(true); });
        market.exitBt = &close;

        auto& container = GameObject::Create("Container", &root);
        auto& area = container.AddComponent<RectTransform>();
        area.StretchToParent();
        // The container first fills the whole popup; lowering its top edge then keeps the rows
        // clear of the title and the coin count.
        area.top = PopupMarket::CONTAINER_TOP;
        market.container = &area;

        market.adButton = &ShopRow("Ad", container, 0, UiArt::PlayGlyph(128), kGreen, "", "+1", "Watch");
        int row = 1;
        // The SKU serves as both object name and product id. Packs follow the ad row from row 1 in
        // the order of PACKS, with amount and price left empty for later.
        for (const char* sku : PACKS) market.coinButtons.push_back(&ShopRow(sku, container, row++, ShopArt::CoinStack(128), kGreen, sku, "", ""));
        // This call and the next don't advance `row`, so both land on the place after the last
        // pack: with three packs that is row 4, y = -910. They overlap there for as long as both
        // are active.
        market.vipButton = &ShopRow("Vip", container, row, ShopArt::Crown(128), kPurple, "", "VIP", "Open");
        market.removeAdButton = &ShopRow("RemoveAds", container, row, ShopArt::NoAds(128), kOrange, "", "No ads", "");
    });
}

PopupTemplate Offer() {
    return PopupTemplate(OfferPopup::POPUP_NAME, [](Popup& p) {
        auto& panel = DimmedPanel(p, {900, 1150}, kPanel);
        auto& offer = p.gameObject().AddComponent<OfferPopup>();
        LabelAt("Title", panel, kCentre, {0, 470}, {800, 110}, "Special offer", 64, kDark);
        const Color boxes[] = {{0.25f, 0.5f, 0.9f, 1}, {0.25f, 0.72f, 0.4f, 1}, {0.85f, 0.25f, 0.3f, 1}};
        // The three boxes are stacked on one spot and all start active; their index in Icons
        // follows the colours above: blue, green, red.
        for (const auto& box : boxes)
            offer.Icons.push_back(&Picture("Icon", panel, kCentre, {0, 230}, 280, ShopArt::Gift(128, box, kGold)).gameObject());
        offer.NormalCoinsText = &LabelAt("Normal", panel, kCentre, {-220, -20}, {200, 110}, "", 70, kGrey);
        // Placed at the position of the normal amount and made after it, so the line crosses the
        // old number out.
        auto& strike = ViewParts::Element("Strike", panel, kCentre, {-220, -20}, {150, 8}).AddComponent<Image>();
        strike.color = kBadge;
        strike.raycastTarget = false;
        Picture("Arrow", panel, kCentre, {-60, -20}, 90, UiArt::PlayGlyph(64), kDark);
        Picture("Coin", panel, kCentre, {90, -20}, 110, UiArt::Coin(128));
        offer.BonusCoinsText = &LabelAt("Bonus", panel, kCentre, {240, -20}, {200, 130}, "", 100, kOrange);
        auto& badge = ViewParts::Panel("Badge", panel, {260, 170}, {220, 100}, kBadge).gameObject();
        // A child of the badge, so hiding or moving the badge takes the text with it.
        offer.ProfitText = &LabelAt("Profit", badge, kCentre, {0, 0}, {220, 100}, "", 54, kLight);
        auto& buy = RoundedButton("Buy", panel, kCentre, {0, -260}, {560, 140}, kGreen, "", 56);
        offer.BuyButton = &buy;
        offer.PriceText = &CaptionOf(buy);
        // The component and the button belong to the same popup, so the listener can keep a plain
        // pointer to it.
        OfferPopup* self = &offer;
        buy.onClick.AddListener([self] { self->OnBuyButtonPressed(); });
        // Flush with the panel's corner: half of 900 x 1150 less half of the 120 button gives 390
        // and 515. Resizing the panel means moving this too; Tip and Vip follow the same sum.
        CloseButton(p, panel, kCentre, {390, 515});
    });
}

PopupTemplate Tip() {
    return PopupTemplate(PopupTip::POPUP_NAME, [](Popup& p) {
        auto& panel = DimmedPanel(p, {860, 820}, kPanel);
        auto& tip = p.gameObject().AddComponent<PopupTip>();
        Picture("Coin", panel, kCentre, {0, 230}, 200, UiArt::Coin(128));
        LabelAt("Message", panel, kCentre, {0, 50}, {760, 110}, "Not enough coins", 56, kDark);
        // Neither this button nor the next gets a listener here; PopupTip receives both through
        // its fields.
        tip.adButton = &RoundedButton("Ad", panel, kCentre, {0, -120}, {560, 140}, kGreen, "+1 coin", 54);
        tip.marketBt = &RoundedButton("Shop", panel, kCentre, {0, -290}, {560, 140}, kGold, "Shop", 54, kDark);
        CloseButton(p, panel, kCentre, {370, 350});
    });
}

PopupTemplate Vip() {
    return PopupTemplate(PopupVIP::POPUP_NAME, [](Popup& p) {
        auto& panel = DimmedPanel(p, {900, 1400}, kVipPanel);
        auto& vip = p.gameObject().AddComponent<PopupVIP>();
        Picture("Crown", panel, kCentre, {0, 480}, 260, ShopArt::Crown(128));
        LabelAt("Title", panel, kCentre, {0, 310}, {800, 120}, "VIP", 90, kGold);
        LabelAt("Coins", panel, kCentre, {0, 200}, {800, 80}, "30 coins every day", 50, kLight);
        LabelAt("NoAds", panel, kCentre, {0, 120}, {800, 80}, "No advertisements", 50, kLight);
        // Both price lines start empty and are filled through the component's fields, like the
        // terms text further down.
        vip.priceText1 = &LabelAt("Price1", panel, kCentre, {0, 0}, {800, 90}, "", 56, kLight);
        vip.priceText2 = &LabelAt("Price2", panel, kCentre, {0, -70}, {800, 80}, "", 48, kGold);
        auto& buy = RoundedButton("Buy", panel, kCentre, {0, -220}, {600, 150}, kGold, "Subscribe", 60, kDark);
        // Shared by the buy, privacy and terms listeners, which just forward the press to the
        // component.
        PopupVIP* self = &vip;
        buy.onClick.AddListener([self] { self->OnBuyVipButtonPressed(); });
        auto& terms = LabelAt("Terms", panel, kCentre, {0, -390}, {800, 130}, "", 30, kPale);
        // The terms are long and arrive later, so the label has to break lines within its 800 x
        // 130 box.
        terms.wrap = true;
        vip.termsText = &terms;
        auto& policyLink = RoundedButton("Policy", panel, kCentre, {-200, -560}, {320, 90}, kPurple, "Privacy", 38);
        policyLink.onClick.AddListener([self] { self->OnPolicyButtonPressed(); });
        auto& termsLink = RoundedButton("TermsLink", panel, kCentre, {200, -560}, {320, 90}, kPurple, "Terms", 38);
        termsLink.onClick.AddListener([self] { self->OnTermsButtonPressed(); });
        // Lies across the two price lines, y from -100 to 40, and starts hidden; the component
        // turns it on through `preloader`.
        auto& spinner = Picture("Preloader", panel, kCentre, {0, -30}, 140, UiArt::Ring(64, 8), kGold);
        spinner.gameObject().AddComponent<Rotate>();
        spinner.gameObject().SetActive(false);
        vip.preloader = &spinner.gameObject();
        CloseButton(p, panel, kCentre, {390, 640});
    });
}

PopupTemplate VipBonus() {
    // The enclosing function has the same name as the class, but a name before :: is looked up
    // among types and namespaces, so this still reaches the class.
    return VipBonus::Template([](Popup& p) {
        auto& panel = DimmedPanel(p, {800, 900}, kVipPanel);
        Picture("Crown", panel, kCentre, {0, 260}, 220, ShopArt::Crown(128));
        LabelAt("Title", panel, kCentre, {0, 110}, {700, 100}, "VIP bonus", 64, kGold);
        Picture("Coin", panel, kCentre, {-90, -40}, 130, UiArt::Coin(128));
        // A fixed text, like the "30 coins every day" line of the VIP popup; changing the daily
        // amount means changing both.
        LabelAt("Amount", panel, kCentre, {70, -40}, {220, 130}, "+30", 80, kLight);
        auto& take = RoundedButton("Take", panel, kCentre, {0, -280}, {520, 140}, kGold, "Take", 60, kDark);
        Popup* popup = &p;
        // Pressing Take does no more than hide the popup, and it is the one button here, as there
        // is no close button.
        take.onClick.AddListener([popup] { popup->Hide(true); });
    });
}

PopupTemplate IapPreloader() {
    return PopupTemplate(PopupIapPreloader::POPUP_NAME, [](Popup& p) {
        // No button is made in this popup, so the player can't dismiss it and other code has to
        // hide it.
        p.destroyOnHide = true;
        ViewParts::Fill("Dim", p.gameObject(), kDim);
        auto& spinner = Picture("Spinner", p.gameObject(), kCentre, {0, 60}, 200, UiArt::Ring(64, 8), kGold);
        spinner.gameObject().AddComponent<Rotate>();
        LabelAt("Message", p.gameObject(), kCentre, {0, -120}, {700, 100}, "Please wait...", 56, kLight);
        p.gameObject().AddComponent<PopupIapPreloader>();
    });
}

MenuPurchaseButtons& BuildMenuButtons(GameObject& container) {
    auto& buttons = container.AddComponent<MenuPurchaseButtons>();
    auto& vip = RoundedButton("VipButton", container, kCentre, {0, 0}, {220, 220}, kPurple, "", 40);
    Picture("Crown", vip.gameObject(), kCentre, {0, 22}, 140, ShopArt::Crown(128));
    auto& caption = CaptionOf(vip);
    caption.SetText("VIP");
    caption.color = kGold;
    // RoundedButton centres the caption over the whole button; it is moved to the lower part so
    // that the crown, y from -48 to 92, has the room above.
    caption.gameObject().GetComponent<RectTransform>()->AnchorAt(kCentre, {0, -70}, {220, 70});
    // The manager is looked up at the press, not now, so the menu can be built before the popups
    // are registered.
    vip.onClick.AddListener([] { PopupManager::Current().Open(PopupVIP::POPUP_NAME, true); });
    buttons.vipBt = &vip.gameObject();
    auto& prize = ViewParts::Element("VipPrize", container, kCentre, {0, 0}, {10, 10});
    auto& burst = CoinBurst(prize);
    // Set to play by itself while its object is switched off just below, so activating VipPrize is
    // what shows the burst.
    burst.playOnAwake = true;
    prize.SetActive(false);
    buttons.vipPrizeAnimation = &prize;
    return buttons;
}

// Gives the manager all six templates; a popup added to this namespace needs its own line here
// before it can be opened by name.
void Register(PopupManager& popups) {
    popups.Register(Shop());
    popups.Register(Offer());
    popups.Register(Tip());
    popups.Register(Vip());
    popups.Register(VipBonus());
    popups.Register(IapPreloader());
}

}  // namespace ShopView
