#include "apps/game/AdPlaceholder.h"

#include "apps/game/UiArt.h"
#include "apps/game/ViewParts.h"
#include "platform/sdk/AdMediation.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

using namespace Corvel;
using namespace ViewParts;

namespace {

constexpr Color kCurtain{0.05f, 0.06f, 0.09f, 1};
constexpr Color kCard{0.58f, 0.85f, 1.0f, 1};  // the banner's own background colour, opaque
constexpr Color kInk{0.08f, 0.16f, 0.28f, 1};

const char* Title(Sdk::AdFormat format) {
    return format == Sdk::AdFormat::Rewarded ? "Rewarded video" : "Interstitial";
}

}  // namespace

AdPlaceholder& AdPlaceholder::Build(Engine& engine) {
    auto& root = ViewParts::OverlayCanvas(engine, "AdPlaceholder", SORTING_ORDER);
    // The component sits on the root, not on a part it hides, so switching the parts off leaves
    // its own object active.
    auto& overlay = root.AddComponent<AdPlaceholder>();

    auto& curtain = Fill("FullScreenAd", root, kCurtain);  // a ray-cast target: it takes the taps
    auto& card = Panel("Card", curtain.gameObject(), {0, 0}, {860, 1000}, kCard, 32);
    auto& play = Element("Play", card.gameObject(), {0.5f, 0.5f}, {0, 120}, {360, 360}).AddComponent<Image>();
    play.sprite = UiArt::PlayGlyph(64);
    play.color = kInk;
    play.raycastTarget = false;
    Label("Caption", card.gameObject(), "Advertisement", {0, -170}, {760, 110}, 72, kInk).fontStyle = FontStyle::Bold;
    overlay.formatLabel = &Label("Format", card.gameObject(), "", {0, -290}, {760, 90}, 52, kInk);
    curtain.gameObject().SetActive(false);
    overlay.fullScreen = &curtain.gameObject();

    auto& strip = GameObject::Create("BannerAd", &root);
    auto& rect = strip.AddComponent<RectTransform>();
    rect.useAnchors = true;
    // Anchored from the left to the right bottom corner with the pivot on the lower edge: the
    // width follows the parent and the strip grows upwards by BANNER_HEIGHT.
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 0};
    rect.pivot = {0.5f, 0};
    rect.size.y = BANNER_HEIGHT;
    auto& stripImage = strip.AddComponent<Image>();
    stripImage.color = kCard;
    Label("Caption", strip, "Advertisement", {0, 0}, {760, 100}, 48, kInk);
    strip.SetActive(false);
    overlay.banner = &strip;
    return overlay;
}

void AdPlaceholder::LateUpdate() {
    // Asked for anew here because the shared SDK can be replaced; with another kind the cast gives
    // null and both parts go off.
    const auto local = std::dynamic_pointer_cast<Sdk::LocalAdMediation>(Sdk::AdMediation::Shared());
    const auto showing = local ? local->ShowingFormat() : std::nullopt;
    if (fullScreen && fullScreen->ActiveSelf() != showing.has_value()) fullScreen->SetActive(showing.has_value());
    if (showing && formatLabel) formatLabel->SetText(Title(*showing));
    const bool bannerUp = local && local->BannerVisible();
    if (banner && banner->ActiveSelf() != bannerUp) banner->SetActive(bannerUp);
}
