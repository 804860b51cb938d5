#include "apps/game/LevelView.h"

#include "apps/game/UiArt.h"
#include "game/level/CameraRender.h"
#include "game/level/LevelTuning.h"
#include "game/level/PictureBoundsFixer.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GameEvents.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TapGesture.h"
#include "platform/ui/Text.h"
#include "platform/ui/TouchInput.h"

using namespace Corvel;

namespace {

constexpr Color kBackground{0.11f, 0.15f, 0.22f, 1};
constexpr Color kBar{0.18f, 0.25f, 0.37f, 1};
constexpr Color kFrame{0.93f, 0.89f, 0.78f, 1};
constexpr Color kText{0.96f, 0.96f, 0.98f, 1};

GameObject& Element(const char* name, GameObject& parent) {
    auto& o = GameObject::Create(name, &parent);
    o.AddComponent<RectTransform>();
    return o;
}

RectTransform& RectOf(GameObject& o) { return *o.GetComponent<RectTransform>(); }

Text& Label(const char* name, GameObject& parent, std::string text, float size, TextAnchor alignment) {
    auto& o = Element(name, parent);
    auto& t = o.AddComponent<Text>(std::move(text));
    t.fontSize = size;
    t.alignment = alignment;
    t.color = kText;
    return t;
}

Image& Panel(const char* name, GameObject& parent, const SpritePtr& sprite, Color color) {
    auto& image = Element(name, parent).AddComponent<Image>();
    image.sprite = sprite;
    image.type = ImageType::Sliced;
    image.color = color;
    image.raycastTarget = false;
    return image;
}

// Stretches `rect` across its parent along the bottom (edge 0) or top (edge 1), `height` tall,
// `sideInset` in from the sides and `edgeInset` from that edge.
void DockAlongEdge(RectTransform& rect, float edge, float height, float sideInset, float edgeInset) {
    rect.useAnchors = true;
    rect.anchorMin = {0, edge};
    rect.anchorMax = {1, edge};
    rect.pivot = {0.5f, edge};
    rect.size.y = height;
    rect.left = rect.right = sideInset;
    rect.anchoredPosition.y = edge > 0 ? -edgeInset : edgeInset;
}

}  // namespace

LevelView LevelView::Build(Engine& engine, LevelContent content) {
    LevelView view;
    // The zoom switch also sets how far a finger may move and how long it may rest for a tap.
    auto& gestures = TouchInput::Of(engine).settings;
    gestures.swipeLength = LevelTuning::PictureZoom() ? 20 : 200;
    gestures.longTapDuration = LevelTuning::PictureZoom() ? 0.5 : 1.0;

    // ---- the world: two pictures and their cameras
    for (int i = 0; i < 2; ++i) {
        const float x = PICTURE_GAP * static_cast<float>(i);
        auto& picture = engine.CreateObject(i == 0 ? "Picture1" : "Picture2");
        picture.transform().localPosition = {x, 0, 0};
        auto& sprite = picture.AddComponent<SpriteRenderer>();
        sprite.texture = content.pictures[static_cast<std::size_t>(i)];
        sprite.width = 80;
        sprite.height = 50;
        auto& cameraObject = engine.CreateObject(i == 0 ? "Camera1" : "Camera2");
        cameraObject.transform().localPosition = {x, 0, 0};
        auto& camera = cameraObject.AddComponent<Camera>();
        camera.orthographicSize = PictureScailer::UNZOOMED_SIZE;
        view.cameras[static_cast<std::size_t>(i)] = &camera;
    }

    // ---- the canvas
    auto& canvasObject = engine.CreateObject("LevelCanvas");
    auto& canvas = canvasObject.AddComponent<Canvas>();
    canvas.referenceWidth = 1080;
    canvas.referenceHeight = 1920;
    canvas.matchWidthOrHeight = 1;
    auto& background = Element("Background", canvasObject).AddComponent<Image>();
    background.color = kBackground;
    background.raycastTarget = false;
    RectOf(background.gameObject()).StretchToParent();

    const auto panelSprite = UiArt::RoundedPanel(64, 24);
    auto& bar = Panel("TopBar", canvasObject, panelSprite, kBar);
    DockAlongEdge(RectOf(bar.gameObject()), 1, 150, 30, 30);
    auto& title = Label("Title", bar.gameObject(), "Level " + std::to_string(content.fileNumber), 60, TextAnchor::MiddleLeft);
    title.fontStyle = FontStyle::Bold;
    RectOf(title.gameObject()).StretchToParent();
    RectOf(title.gameObject()).left = 50;
    auto& counter = Label("Counter", bar.gameObject(), "", 48, TextAnchor::MiddleRight);
    RectOf(counter.gameObject()).StretchToParent();
    RectOf(counter.gameObject()).right = 50;

    // The view's own element: pan and pinch act on hits whose names contain its name, so only the
    // two pictures carry it and only they are ray-cast targets.
    auto& viewObject = Element("PictureView", canvasObject);
    RectOf(viewObject).AnchorAt({0.5f, 0.5f}, {0, VIEW_CENTRE_Y}, {800, 500 + PICTURE_SPACING});
    viewObject.transform().localScale = {VIEW_SCALE, VIEW_SCALE, 1};
    std::array<GameObject*, 2> indicators{};
    const auto frameSprite = UiArt::RoundedPanel(64, 20);
    for (int i = 0; i < 2; ++i) {
        const float y = PICTURE_SPACING / 2 * (i == 0 ? 1.0f : -1.0f);
        auto& frame = Panel(i == 0 ? "Frame1" : "Frame2", viewObject, frameSprite, kFrame);
        RectOf(frame.gameObject()).size = {828, 528};
        frame.gameObject().transform().localPosition = {0, y, 0};
        auto& pictureObject = Element(i == 0 ? "PictureView1" : "PictureView2", viewObject);
        RectOf(pictureObject).size = {800, 500};
        pictureObject.transform().localPosition = {0, y, 0};
        auto& raw = pictureObject.AddComponent<RawImage>();
        view.pictures[static_cast<std::size_t>(i)] = &raw;
        pictureObject.AddComponent<TapGesture>();

        auto& indicator = Panel(i == 0 ? "Zoom1" : "Zoom2", pictureObject, panelSprite, {0, 0, 0, 0.55f});
        RectOf(indicator.gameObject()).size = {170, 70};
        indicator.gameObject().transform().localPosition = {800 / 2 - 100, 500 / 2 - 50, 0};
        auto& percent = Label("Percent", indicator.gameObject(), "100%", 40, TextAnchor::MiddleCenter);
        RectOf(percent.gameObject()).StretchToParent();
        indicator.gameObject().SetActive(false);
        indicators[static_cast<std::size_t>(i)] = &indicator.gameObject();
    }

    auto& hint = Label("Hint", canvasObject, "Tap a difference on either picture. Drag to move, scroll to zoom.", 40,
                       TextAnchor::MiddleCenter);
    hint.wrap = true;
    hint.color = {0.78f, 0.83f, 0.9f, 1};
    DockAlongEdge(RectOf(hint.gameObject()), 0, 140, 60, 30);

    // ---- the level session's stand-in, then the picture view and the hit test that find it
    auto& sessionObject = engine.CreateObject("LevelSession");
    auto& session = sessionObject.AddComponent<LevelViewSession>();
    session.level = std::make_shared<Level>();
    session.level->shapes = std::move(content.shapes);
    session.counter = &counter;
    view.session = &session;

    auto& cameras = engine.CreateObject("Cameras");
    auto& render = cameras.AddComponent<CameraRender>();
    render.cam1 = view.cameras[0];
    render.cam2 = view.cameras[1];
    render.raw1 = view.pictures[0];
    render.raw2 = view.pictures[1];
    auto& bounds = cameras.AddComponent<PictureBoundsFixer>();
    bounds.cam1 = view.cameras[0];
    bounds.cam2 = view.cameras[1];

    auto& mover = viewObject.AddComponent<PictureMover>();
    mover.cam1 = view.cameras[0];
    mover.cam2 = view.cameras[1];
    mover.moveCd = 0;
    auto& scaler = viewObject.AddComponent<PictureScailer>();
    scaler.cam1 = view.cameras[0];
    scaler.cam2 = view.cameras[1];
    scaler.scaleIndicators = {indicators[0], indicators[1]};
    view.mover = &mover;
    view.scaler = &scaler;

    auto& checkerObject = engine.CreateObject("DifferenceChecker");
    checkerObject.SetActive(false);
    auto& checker = checkerObject.AddComponent<DifferenceChecker>();
    checker.cam1 = view.cameras[0];
    checker.viewRoot = &viewObject;
    checker.tutorialTarget = {view.pictures[0]->Rect(), view.pictures[1]->Rect()};
    checker.correctTemplate = UiArt::Burst("FoundEffect", {0.35f, 0.95f, 0.45f, 1}, 24, 260);
    checker.missTemplate = UiArt::Burst("MissEffect", {1, 0.3f, 0.25f, 1}, 12, 140);
    checker.levelLoader.Set(&session);
    checkerObject.SetActive(true);
    view.checker = &checker;
    for (auto* picture : view.pictures) {
        Ref<DifferenceChecker> target = &checker;
        picture->GetComponent<TapGesture>()->onTap.AddListener([target](const TapInfo& tap) {
            if (auto* c = target.Get()) c->OnTap(tap);
        });
    }
    GameEvents::Of(engine).Bind("OnLevelLoaded", checker, [target = Ref<DifferenceChecker>(&checker)] {
        if (auto* c = target.Get()) c->OnLevelLoaded();
    });

    GameEvents::Of(engine).Send("OnLevelLoaded");
    scaler.SetToDefault();
    return view;
}
