/*
 * Builds the coin counter's canvas once and wires its labels and badges into a CurrencyUi, which
 * does all later updates. Build must run before the first currency message that should be shown,
 * as the labels start empty. The returned view holds a plain pointer to a component that the scene
 * owns.
 */
#include "apps/game/CoinCounterView.h"

#include "apps/game/UiArt.h"
#include "apps/game/ViewParts.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

using namespace Corvel;
using namespace ViewParts;

namespace {

constexpr Color kPill{0.2f, 0.27f, 0.42f, 0.92f};
constexpr Color kNumber{1, 1, 1, 1};
constexpr Color kShadow{0, 0, 0, 0.55f};
constexpr Color kPrice{0.98f, 0.78f, 0.2f, 1};
constexpr Color kAd{0.25f, 0.75f, 0.35f, 1};
constexpr Color kMark{0.3f, 0.2f, 0.05f, 1};

}  // namespace

CoinCounterView CoinCounterView::Build(Engine& engine) {
    auto& root = ViewParts::OverlayCanvas(engine, "CoinCounter", SORTING_ORDER);

    // Anchored to the top right corner, hence the negative offsets: the centre is 200 units in and
    // half the width is 170, which leaves a 30-unit margin.
    auto& pill = Element("Pill", root, {1, 1}, CENTRE_FROM_TOP_RIGHT, SIZE);
    auto& background = Panel("Background", pill, {0, 0}, SIZE, kPill, 30);
    background.gameObject().GetComponent<RectTransform>()->StretchToParent();

    auto& coin = Element("Coin", pill, {0.5f, 0.5f}, {-115, 0}, {90, 90}).AddComponent<Image>();
    coin.sprite = UiArt::Coin(64);
    coin.raycastTarget = false;

    // Sits 3 units right of the number and 4 below it; both need the same text to read as a
    // shadow.
    auto& shadow = Label("CountShadow", pill, "", {13, -4}, {170, 100}, 56, kShadow);
    auto& number = Label("Count", pill, "", {10, 0}, {170, 100}, 56, kNumber);
    shadow.fontStyle = number.fontStyle = FontStyle::Bold;

    auto& price = Panel("Price", pill, {130, 0}, {70, 70}, kPrice, 16);
    Label("Plus", price.gameObject(), "+", {0, 2}, {70, 70}, 60, kMark).fontStyle = FontStyle::Bold;
    auto& ad = Panel("Ad", pill, {130, 0}, {70, 70}, kAd, 16);
    auto& play = Element("Play", ad.gameObject(), {0.5f, 0.5f}, {0, 0}, {44, 44}).AddComponent<Image>();
    play.sprite = UiArt::PlayGlyph(32);
    play.raycastTarget = false;
    // Both badges share one spot, so one starts hidden to keep them from overlapping before the
    // first message.
    ad.gameObject().SetActive(false);

    CoinCounterView view;
    view.counter = &root.AddComponent<CurrencyUi>();
    view.counter->_text = &number;
    view.counter->_text1 = &shadow;
    view.counter->_priceObject = &price.gameObject();
    view.counter->_adObject = &ad.gameObject();
    return view;
}
