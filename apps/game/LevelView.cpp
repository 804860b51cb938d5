/*
 * Builds the level scene in code and wires its parts together with pointers and event handlers.
 * The first Build makes the world sprites and cameras, then the canvas from back to front, then
 * the level session, and last the parts that need the session's loader or tutorial. On
 * "OnLevelLoaded" the loader's pictures go to the world sprites, which reach the canvas through
 * the two cameras and raw images; taps go from those images to the difference checker. The second
 * Build runs the first, puts ready content into the loader and sends that event itself.
 */
#include "apps/game/LevelView.h"

#include "apps/game/TimedShow.h"
#include "apps/game/UiArt.h"
#include "apps/game/UiWidgets.h"
#include "apps/game/ViewParts.h"
#include "platform/engine/Animator.h"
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

constexpr Color kSlot{0.1f, 0.13f, 0.2f, 1};
constexpr Color kFound{0.3f, 0.95f, 0.4f, 1};
constexpr Color kPenalty{1, 0.35f, 0.3f, 1};
constexpr Color kPenaltyBack{0.08f, 0.1f, 0.16f, 0.85f};
// Measured from the canvas centre. Picture 1 is centred at y = -30 + 275 * 1.2 = 300 and reaches x
// = 480 and y = 600, so this 220 x 96 panel (x 250 to 470, y 502 to 598) stays just inside its
// corner. Changing VIEW_SCALE, VIEW_CENTRE_Y or PICTURE_SPACING means moving it too.
constexpr Corvel::Vector2 kPenaltyAt{360, 550}, kPenaltySize{220, 96};
// Slots span y 677 to 733: above picture 1's frame, which ends near 617, and below the top bar,
// which starts at 780.
constexpr float kSlotSize = 56, kSlotStep = 76, kSlotsY = 705;

GameObject& Element(const char* name, GameObject& parent) {
    auto& o = GameObject::Create(name, &parent);
    o.AddComponent<RectTransform>();
    return o;
}

// Dereferences without a test, so `o` must already have a RectTransform; Element gives its objects
// one.
RectTransform& RectOf(GameObject& o) { return *o.GetComponent<RectTransform>(); }

Text& Label(const char* name, GameObject& parent, std::string text, float size, TextAnchor alignment) {
    auto& o = Element(name, parent);
    auto& t = o.AddComponent<Text>(std::move(text));
    t.fontSize = size;
    t.alignment = alignment;
    t.color = kText;
    return t;
}

// Ray-casts are off because these panels are decoration and must not take touches from the
// pictures.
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
    // The anchors span the parent's width, so the width follows the parent and only the height is
    // fixed. The pivot lies on the same edge, which makes the inset the exact gap: with edge 1 and
    // inset 30, y becomes -30 and the rect hangs 30 units below the parent's top.
    rect.useAnchors = true;
    rect.anchorMin = {0, edge};
    rect.anchorMax = {1, edge};
    rect.pivot = {0.5f, edge};
    rect.size.y = height;
    rect.left = rect.right = sideInset;
    rect.anchoredPosition.y = edge > 0 ? -edgeInset : edgeInset;
}

// A row of `count` counter slots: each a dark dot (child 0 the found indicator, with an Animator;
// child 1 the particle force field).
GameObject& Slots(const char* name, GameObject& parent, int count) {
    // The row is 76 * 12 = 912 wide whatever `count` is; the slots are centred in it, so a shorter
    // row needs no other placement.
    auto& row = ViewParts::Element(name, parent, {0.5f, 0.5f}, {0, kSlotsY}, {kSlotStep * LevelView::MAX_SLOTS, kSlotSize});
    const auto dot = UiArt::RoundedPanel(64, 31);
    for (int i = 0; i < count; ++i) {
        // Centres the slots about x = 0. For 5 slots the offsets run from (0 - 2) * 76 = -152 to
        // 152; for 12 they run from -5.5 * 76 = -418 to 418. The cast before the division keeps
        // the half step of an even count.
        const float x = (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * kSlotStep;
        auto& slot = ViewParts::Element("Slot", row, {0.5f, 0.5f}, {x, 0}, {kSlotSize, kSlotSize});
        auto& back = slot.AddComponent<Image>();
        back.sprite = dot;
        back.color = kSlot;
        back.raycastTarget = false;
        // The order in which this element and the field below are created gives them their child
        // indexes, so nothing may be created in the slot before or between them.
        auto& found = ViewParts::Element("Found", slot, {0.5f, 0.5f}, {0, 0}, {kSlotSize - 12, kSlotSize - 12});
        auto& mark = found.AddComponent<Image>();
        mark.sprite = dot;
        mark.color = kFound;
        mark.raycastTarget = false;
        found.AddComponent<Animator>().SetEnabled(false);
        found.SetActive(false);
        ViewParts::Element("Field", slot, {0.5f, 0.5f}, {0, 0}, {0, 0});
    }
    return row;
}

// The completion animation: "Well done!" over the pictures and one star per zone; its end sends
// "DoneAnimEnd".
GameObject& DoneAnimation(const char* name, GameObject& parent, int zones) {
    auto& o = ViewParts::Element(name, parent, {0.5f, 0.5f}, {0, LevelView::VIEW_CENTRE_Y}, {900, 300});
    ViewParts::Panel("Banner", o, {0, 0}, {900, 260}, {0.1f, 0.13f, 0.2f, 0.85f}).raycastTarget = false;
    auto& text = ViewParts::Label("Text", o, "Well done!", {0, 40}, {880, 140}, 96, UiWidgets::kGold);
    text.fontStyle = FontStyle::Bold;
    const auto star = UiArt::RoundedPanel(64, 31);
    for (int i = 0; i < zones; ++i) {
        // Centred like the slots but 64 apart: 12 stars run from -352 to 352, which still fits the
        // 900-wide banner.
        const float x = (static_cast<float>(i) - static_cast<float>(zones - 1) / 2) * 64;
        auto& s = ViewParts::Element("Zone", o, {0.5f, 0.5f}, {x, -70}, {44, 44}).AddComponent<Image>();
        s.sprite = star;
        s.color = kFound;
        s.raycastTarget = false;
    }
    // The event name is a plain string that has to match what its listeners bind. The object
    // starts inactive, so nothing shows until other code activates it.
    auto& show = o.AddComponent<TimedShow>();
    show.seconds = 1.2;
    show.endEvent = "DoneAnimEnd";
    o.SetActive(false);
    return o;
}

}  // namespace

// The returned struct holds plain pointers to objects made in the engine and owns none of them. It
// is a local returned by value, so the handlers bound here capture Refs to the objects and not the
// view itself.
LevelView LevelView::Build(Engine& engine) {
    LevelView view;
    // The zoom switch also sets how far a finger may move and how long it may rest for a tap.
    auto& gestures = TouchInput::Of(engine).settings;
    gestures.swipeLength = LevelTuning::PictureZoom() ? 20 : 200;
    gestures.longTapDuration = LevelTuning::PictureZoom() ? 0.5 : 1.0;

    // ---- the world: two pictures and their cameras
    std::array<SpriteRenderer*, 2> worldPictures{};
    for (int i = 0; i < 2; ++i) {
        // Picture 1 covers x -40 to 40 and picture 2 covers 60 to 140. The 20 empty units between
        // them keep a camera over one picture from filming the other.
        const float x = PICTURE_GAP * static_cast<float>(i);
        auto& picture = engine.CreateObject(i == 0 ? "Picture1" : "Picture2");
        picture.transform().localPosition = {x, 0, 0};
        auto& sprite = picture.AddComponent<SpriteRenderer>();
        sprite.width = 80;
        sprite.height = 50;
        worldPictures[static_cast<std::size_t>(i)] = &sprite;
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
    // Matching the height keeps the canvas 1920 units tall on any screen while its width varies.
    // The fixed y positions below depend on this; what must follow the width uses anchors.
    canvas.matchWidthOrHeight = 1;
    // Made first so that it lies behind the elements created after it.
    auto& background = Element("Background", canvasObject).AddComponent<Image>();
    background.color = kBackground;
    background.raycastTarget = false;
    RectOf(background.gameObject()).StretchToParent();

    // The play screen: off until a level is about to show.
    auto& play = Element("PlayScreen", canvasObject);
    RectOf(play).StretchToParent();

    const auto panelSprite = UiArt::RoundedPanel(64, 24);
    auto& bar = Panel("TopBar", play, panelSprite, kBar);
    DockAlongEdge(RectOf(bar.gameObject()), 1, 150, 30, 30);
    // A placeholder text; the "OnLevelLoaded" handler below replaces it.
    auto& title = Label("Title", bar.gameObject(), "Level 1", 60, TextAnchor::MiddleLeft);
    title.fontStyle = FontStyle::Bold;
    RectOf(title.gameObject()).StretchToParent();
    RectOf(title.gameObject()).left = 50;
    view.title = &title;
    auto& time = Label("Time", bar.gameObject(), "", 64, TextAnchor::MiddleRight);
    time.fontStyle = FontStyle::Bold;
    RectOf(time.gameObject()).StretchToParent();
    RectOf(time.gameObject()).right = 50;
    // Both rows lie at the same place, so just one of them should be active at a time: this one
    // for levels of 5 zones, the other for the rest.
    auto& slots5 = Slots("Slots5", play, 5);
    auto& slots = Slots("Slots", play, MAX_SLOTS);

    // The view's own element: pan and pinch act on hits whose names contain its name, so only the
    // two pictures carry it and only they are ray-cast targets.
    auto& viewObject = Element("PictureView", play);
    // The height covers both pictures with their gap: 500 + 550 = 1050 units before scaling.
    RectOf(viewObject).AnchorAt({0.5f, 0.5f}, {0, VIEW_CENTRE_Y}, {800, 500 + PICTURE_SPACING});
    viewObject.transform().localScale = {VIEW_SCALE, VIEW_SCALE, 1};
    std::array<GameObject*, 2> indicators{};
    const auto frameSprite = UiArt::RoundedPanel(64, 20);
    for (int i = 0; i < 2; ++i) {
        // Picture 1 goes to y = 275 and picture 2 to -275, which leaves 50 units between them.
        const float y = PICTURE_SPACING / 2 * (i == 0 ? 1.0f : -1.0f);
        // Made before its picture so that it is drawn behind it. At 828 x 528 it shows 14 units on
        // each side. Its name must not contain "PictureView", or it would count as part of the
        // view.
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
        // Relative to the picture's centre: (300, 200), so the 170 x 70 panel ends 15 units short
        // of the picture's right and upper edges.
        indicator.gameObject().transform().localPosition = {800 / 2 - 100, 500 / 2 - 50, 0};
        auto& percent = Label("Percent", indicator.gameObject(), "100%", 40, TextAnchor::MiddleCenter);
        RectOf(percent.gameObject()).StretchToParent();
        indicator.gameObject().SetActive(false);
        indicators[static_cast<std::size_t>(i)] = &indicator.gameObject();
    }
    // The miss penalty on a dark backing over picture 1's upper right corner; made after the view
    // so that it is drawn over the pictures, not under their frame.
    auto& penalty = ViewParts::Panel("Penalty", play, kPenaltyAt, kPenaltySize, kPenaltyBack).gameObject();
    // The text is fixed here, not computed from the seconds the session takes off; the two have to
    // be changed together.
    ViewParts::Label("Text", penalty, "-30 s", {0, 0}, kPenaltySize, 56, kPenalty).fontStyle = FontStyle::Bold;
    penalty.AddComponent<TimedShow>().seconds = 1.0;
    penalty.SetActive(false);
    auto& done5 = DoneAnimation("DoneAnim5", play, 5);
    auto& done = DoneAnimation("DoneAnim", play, MAX_SLOTS);

    // ---- the bottom: what to do, and the hint button with its price and its prompt
    // Placed from the centre like the hint button beside it, so that both move up together when
    // the banner shrinks the level about its centre.
    auto& hint = ViewParts::Label("Hint", play, "Tap a difference on either picture. Drag to move, scroll to zoom.",
                                  {-180, -860}, {600, 140}, 36, {0.78f, 0.83f, 0.9f, 1});
    hint.alignment = TextAnchor::MiddleLeft;
    hint.wrap = true;
    // The button's left side is at 330 - 150 = 180, and the arrow made below ends at 120 + 50 =
    // 170, so the arrow points at it from 10 units away.
    auto& hintButton = UiWidgets::CaptionButton("HintButton", play, "Hint", {330, -860}, {300, 130}, UiWidgets::kBlue);
    auto& price = UiWidgets::Badge(hintButton.gameObject(), "1", {140, 55}, UiWidgets::kGold);
    auto& arrow = ViewParts::Panel("TipArrow", play, {120, -860}, {100, 100}, UiWidgets::kGold).gameObject();
    ViewParts::Label("Arrow", arrow, ">", {0, 0}, {100, 100}, 72, UiWidgets::kDark);
    arrow.SetActive(false);
    view.hintButton = &hintButton;

    // ---- the start screen
    auto& start = Element("StartScreen", canvasObject);
    RectOf(start).StretchToParent();
    start.AddComponent<Image>().color = kBackground;
    auto& name = ViewParts::Label("Name", start, "Find the differences", {0, 300}, {1000, 200}, 80, kText);
    name.fontStyle = FontStyle::Bold;
    view.playButton = &UiWidgets::CaptionButton("Play", start, "Play", {0, -100}, {520, 170}, UiWidgets::kGreen);

    // ---- the level session, then the picture view and the hit test that find it
    LevelViewSession::Widgets widgets;
    widgets.timeText = &time;
    // The 5-zone object comes first here and in doneAnims; swapping one pair alone would mix the
    // layouts.
    widgets.slots = {&slots5, &slots};
    widgets.doneAnims = {&done5, &done};
    widgets.penalty = &penalty;
    widgets.hintButton = &hintButton;
    widgets.hintPrice = &price;
    widgets.tipArrow = &arrow;
    widgets.levelView = &play;
    widgets.startupView = &start;
    widgets.pic1 = view.pictures[0]->Rect();
    widgets.pictures = view.pictures;
    widgets.pictureView = &viewObject;
    widgets.cam1 = view.cameras[0];
    const auto session = LevelViewSession::Build(engine, widgets);
    view.session = session.controller;
    view.loader = session.loader;
    view.marks = session.marks;
    view.tutorial = session.tutorial;
    Ref<LevelLoader> loader = session.loader;
    Ref<GameObject> startScreen = &start;
    // Hides the start screen, then asks the loader to start. Each Ref is tested separately, so if
    // one object is gone the other step still runs.
    view.playButton->onClick.AddListener([loader, startScreen] {
        if (auto* s = startScreen.Get()) s->SetActive(false);
        if (auto* l = loader.Get()) l->OnStartLevelClick();
    });

    auto& cameras = engine.CreateObject("Cameras");
    auto& render = cameras.AddComponent<CameraRender>();
    // Camera and raw image are paired by index: picture 1's camera feeds the upper image, picture
    // 2's the lower. The mover, scaler and bounds fixer get the same two cameras, so they act on
    // what is shown.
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
    // The object stays inactive until the checker's fields are filled, so the checker does not go
    // live with null cameras or templates.
    checkerObject.SetActive(false);
    auto& checker = checkerObject.AddComponent<DifferenceChecker>();
    checker.cam1 = view.cameras[0];
    checker.viewRoot = &viewObject;
    checker.tutorialTarget = {view.pictures[0]->Rect(), view.pictures[1]->Rect()};
    checker.correctTemplate = UiArt::Burst("FoundEffect", {0.35f, 0.95f, 0.45f, 1}, 24, 260);
    checker.missTemplate = UiArt::Burst("MissEffect", {1, 0.3f, 0.25f, 1}, 12, 140);
    checkerObject.SetActive(true);
    view.checker = &checker;
    // The session, and the tutorial with it, was built before the checker existed, so this link
    // can only be made now.
    view.tutorial->differenceChecker = &checker;
    // Both pictures report to the same checker, so a tap on either one goes through the same hit
    // test.
    for (auto* picture : view.pictures) {
        Ref<DifferenceChecker> target = &checker;
        picture->GetComponent<TapGesture>()->onTap.AddListener([target](const TapInfo& tap) {
            if (auto* c = target.Get()) c->OnTap(tap);
        });
    }
    // A loaded level: its pictures and number show, the hit test takes its zones. Bound before
    // the controller hears the event (it was bound at the session's creation, so delivery order
    // is the session first; neither depends on the other).
    auto& events = GameEvents::Of(engine);
    Ref<Text> titleRef = &title;
    std::array<Ref<RawImage>, 2> raws{view.pictures[0], view.pictures[1]};
    std::array<Ref<SpriteRenderer>, 2> sprites{worldPictures[0], worldPictures[1]};
    events.Bind("OnLevelLoaded", checker, [target = Ref<DifferenceChecker>(&checker), loader, titleRef, raws, sprites] {
        auto* l = loader.Get();
        // Without level data the handler changes nothing: the earlier textures and title stay and
        // the checker is not told.
        if (!l || !l->currentLevelData) return;
        if (auto* s = sprites[0].Get()) s->texture = l->currentLevelData->picture1;
        if (auto* s = sprites[1].Get()) s->texture = l->currentLevelData->picture2;
        for (auto& raw : raws)
            if (auto* r = raw.Get()) r->gameObject().SetActive(true);
        // VisualLevel counts from zero, so 0 shows as "Level 1".
        if (auto* t = titleRef.Get()) t->SetText("Level " + std::to_string(l->VisualLevel + 1));
        if (auto* c = target.Get()) c->OnLevelLoaded();
    });
    return view;
}

// Takes `content` by value and moves its shapes into the new level, so a caller can pass a
// temporary or keep its own copy.
LevelView LevelView::Build(Engine& engine, LevelContent content) {
    LevelView view = Build(engine);
    auto level = std::make_shared<Level>();
    level->shapes = std::move(content.shapes);
    level->picture1 = content.pictures[0];
    level->picture2 = content.pictures[1];
    // The data must be in the loader before the event is sent, because the handler bound above
    // returns early when currentLevelData is null.
    view.loader->currentLevelData = std::move(level);
    view.loader->InMenu = false;
    // The button's parent is the start screen. It is hidden directly because the click handler,
    // which would also start the loader, does not run here.
    if (auto* start = view.playButton->gameObject().Parent()) start->SetActive(false);
    view.session->levelView->SetActive(true);
    // Sent last, once the play screen is active and the loader is filled; the handler then sets
    // the textures and title and tells the checker.
    GameEvents::Of(engine).Send("OnLevelLoaded");
    return view;
}
