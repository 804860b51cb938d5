/*
 * Builds the loading screen on one canvas, from the background up to the bar, and adds a component
 * that copies the load's progress into the bar at every update. The view returned keeps only a
 * pointer to the bar; the updates run without it.
 */
#include "apps/game/LoaderView.h"

#include "apps/game/MenuArt.h"
#include "apps/game/UiWidgets.h"
#include "apps/game/ViewParts.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace Corvel;

namespace {

constexpr Color kBackground{0.11f, 0.15f, 0.22f, 1};
constexpr Color kTrack{0.06f, 0.08f, 0.13f, 1};

// Moves the bar with the load: 0.9, where a held load waits, fills it.
class LoadProgress : public Component {
public:
    Ref<GameLoaderController> loader;
    Ref<ProgressIndicator> bar;

protected:
    void Update() override {
        auto* l = loader.Get();
        auto* b = bar.Get();
        // Either side may be gone by the time of an update; the bar then keeps its last value.
        if (!l || !b) return;
        const auto& operation = l->sceneLoader.operation;
        // With 0.9 as the held progress, a load at 0.45 gives 0.45 / 0.9 = 0.5, half a bar. Before
        // a load has begun there is no operation and the bar stays empty.
        b->SetValue(operation ? operation->Progress() / SceneLoad::kHeldProgress : 0.0f);
    }
};

}  // namespace

LoaderView LoaderView::Build(Engine& engine, GameLoaderController& loader) {
    LoaderView view;
    auto& canvasObject = engine.CreateObject("LoaderCanvas");
    auto& canvas = canvasObject.AddComponent<Canvas>();
    canvas.referenceWidth = 1080;
    canvas.referenceHeight = 1920;
    // At 1 the scale follows the height alone: in a window 960 pixels high a unit is half a pixel,
    // whatever the width.
    canvas.matchWidthOrHeight = 1;
    ViewParts::Fill("Background", canvasObject, kBackground).raycastTarget = false;

    auto& emblem = ViewParts::Element("Emblem", canvasObject, {0.5f, 0.5f}, {0, 260}, {520, 520}).AddComponent<Image>();
    emblem.sprite = MenuArt::Emblem(256);
    emblem.raycastTarget = false;
    auto& name = ViewParts::Label("Name", canvasObject, "Find the differences", {0, -120}, {1000, 160}, 80,
                                  UiWidgets::kLight);
    name.fontStyle = FontStyle::Bold;
    ViewParts::Label("Loading", canvasObject, "Loading...", {0, BAR_Y + 90}, {600, 80}, 44, {0.78f, 0.83f, 0.9f, 1});

    // Being 16 units larger each way, the track shows as a rim of 8 units around the fill, which
    // is made after it to lie on top.
    ViewParts::Panel("Track", canvasObject, {0, BAR_Y}, {BAR_WIDTH + 16, BAR_HEIGHT + 16}, kTrack, 30).raycastTarget = false;
    auto& fill = ViewParts::Element("Fill", canvasObject, {0.5f, 0.5f}, {0, BAR_Y}, {BAR_WIDTH, BAR_HEIGHT})
                     .AddComponent<Image>();
    fill.color = UiWidgets::kGreen;
    fill.type = ImageType::Filled;
    fill.fillMethod = FillMethod::Horizontal;
    fill.raycastTarget = false;
    auto& bar = canvasObject.AddComponent<ProgressIndicator>();
    bar.fill = &fill;
    // The bar needs its fill image before it is given a value.
    bar.SetValue(0);
    auto& progress = canvasObject.AddComponent<LoadProgress>();
    progress.loader = &loader;
    progress.bar = &bar;
    view.bar = &bar;
    return view;
}
