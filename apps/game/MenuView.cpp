/*
 * Builds the menu's controls under the parent of the level view's play button, then creates a
 * "Menu" object whose MenuLogic receives them. Clicks and game events reach MenuLogic through
 * callbacks that hold a Ref, so they do nothing once it is gone. The controls must exist before
 * the logic is wired to them, and the listeners come last. The returned MenuView only points at
 * what was built and owns nothing.
 */
#include "apps/game/MenuView.h"

#include "apps/game/MenuArt.h"
#include "apps/game/MenuPopups.h"
#include "apps/game/UiWidgets.h"
#include "apps/game/ViewParts.h"
#include "game/app/LocalizableText.h"
#include "game/level/LevelLoader.h"
#include "platform/engine/Ref.h"
#include "platform/ui/GameEvents.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace Corvel;

namespace {

constexpr Color kLine{0.98f, 0.76f, 0.22f, 0.8f};
constexpr Color kFacebook{0.26f, 0.4f, 0.7f, 1};
constexpr Color kField{0.98f, 0.98f, 0.98f, 1};

// A dark panel with the gear drawn at 70 percent of its size, 98 for a size of 140. The panel is
// made at the centre and then anchored again, which lets one caller pin it to a corner and another
// to the middle. Only the panel takes the pointer; the gear on top is switched off for it.
Button& GearButton(const char* name, GameObject& parent, Vector2 anchor, Vector2 position, float size) {
    auto& back = ViewParts::Panel(name, parent, {0, 0}, {size, size}, UiWidgets::kDark, 30);
    auto& rect = *back.gameObject().GetComponent<RectTransform>();
    rect.AnchorAt(anchor, position, {size, size});
    back.raycastTarget = true;
    auto& gear = ViewParts::Element("Gear", back.gameObject(), {0.5f, 0.5f}, {0, 0}, {size * 0.7f, size * 0.7f})
                     .AddComponent<Image>();
    gear.sprite = MenuArt::Gear(128);
    gear.color = UiWidgets::kLight;
    gear.raycastTarget = false;
    auto& button = back.gameObject().AddComponent<Button>();
    button.targetGraphic = &back;
    return button;
}

// Calls `method` of the menu while it lives.
template <class F>
std::function<void()> OnMenu(Ref<MenuLogic> menu, F method) {
    // The Ref is copied into the callback and looked up at every call, so a callback that outlives
    // the menu finds null and skips `method`.
    return [menu, method] {
        if (auto* m = menu.Get()) method(*m);
    };
}

// Reads the service at each call, so it may be set or replaced after the menu is built; while it
// is unset the answer is false. It captures nothing, which lets it be passed as the plain function
// pointer that MenuPopups::Settings takes.
bool InLevelNow() {
    const auto& inLevel = MenuLogic::Services().InLevel;
    return inLevel && inLevel();
}

}  // namespace

// Needs level.playButton with a parent and a Text below it, and level.loader; these are used
// unchecked. level.session may be null: the view then has no pause button and the terms page falls
// back to the default address.
MenuView MenuView::Build(Engine& engine, const LevelView& level) {
    MenuView view;
    GameObject& start = *level.playButton->gameObject().Parent();

    auto& emblem = ViewParts::Element("Emblem", start, {0.5f, 0.5f}, {0, 640}, {440, 440}).AddComponent<Image>();
    emblem.sprite = MenuArt::Emblem(256);
    emblem.raycastTarget = false;

    // The start button shows the player's level; the sequencer fills it in.
    auto* caption = level.playButton->gameObject().GetComponentInChildren<Text>();
    auto& levelText = caption->gameObject().AddComponent<LocalizableText>();
    levelText.textfield = caption;
    levelText.value = LevelLoader::START_BUTTON_TEXT_KEY;
    // The loader must have the label, with its key already set, before SetlevelText is called on
    // the next line.
    level.loader->startLevelBtText = &levelText;
    level.loader->SetlevelText();
    // Locked from the start; StartButtonFixer gets this same button further down.
    level.playButton->SetInteractable(false);

    auto& lines = ViewParts::Element("IconLines", start, {0.5f, 0.5f}, {0, -330}, {900, 260});
    auto& up = ViewParts::Panel("UpLine", lines, {0, 110}, {820, 8}, kLine, 4);
    auto& down = ViewParts::Panel("DownLine", lines, {0, -110}, {820, 8}, kLine, 4);
    up.raycastTarget = down.raycastTarget = false;
    // Fits between the lines: 180 high reaches 90 each way, while the lines' inner edges are at
    // 106. MetaScene fills this container and also hangs the plate on its parent, so moving it out
    // of IconLines would move the plate too.
    view.metaButtons = &ViewParts::Element("MetaButtons", lines, {0.5f, 0.5f}, {0, 0}, {900, 180});

    view.facebookButton = &UiWidgets::CaptionButton("FacebookButton", start, "Connect Facebook", {0, -560}, {600, 130}, kFacebook);
    view.facebookSecondButton =
        &UiWidgets::CaptionButton("FacebookSecondButton", start, "Connect Facebook", {0, -560}, {600, 130}, kFacebook);
    // Both buttons share one position and size, so showing the two together would put one over the
    // other. They start hidden, and MenuLogic is given both objects below.
    view.facebookButton->gameObject().SetActive(false);
    view.facebookSecondButton->gameObject().SetActive(false);

    // Test-mode controls: hidden unless the game runs in test mode.
    auto& fieldBack = ViewParts::Panel("LevelInput", start, {-250, -720}, {300, 110}, kField, 20);
    fieldBack.raycastTarget = true;
    auto& input = fieldBack.gameObject().AddComponent<InputField>();
    input.targetGraphic = &fieldBack;
    input.textComponent = &ViewParts::Label("Text", fieldBack.gameObject(), "", {0, 0}, {280, 110}, 48, UiWidgets::kDark);
    auto& placeholder = ViewParts::Label("Placeholder", fieldBack.gameObject(), "Level", {0, 0}, {280, 110}, 44,
                                         UiWidgets::kGrey);
    input.placeholder = &placeholder;
    // Called once the text and the placeholder are assigned, so the field's look takes both into
    // account.
    input.RefreshLook();
    view.levelInput = &input;
    view.selectLevelButton = &UiWidgets::CaptionButton("SelectLevel", start, "Go to level", {170, -720}, {460, 110}, UiWidgets::kBlue);
    view.clearDataButton = &UiWidgets::CaptionButton("ClearData", start, "Clear data", {0, -860}, {520, 110}, UiWidgets::kRed);

    view.settingsButton = &GearButton("Settings", start, {0, 1}, {110, -110}, 140);
    // Stays null without a session or when its level view is not set. pauseButton is then null as
    // well, so users of the view have to check it.
    auto* play = level.session ? level.session->levelView.Get() : nullptr;
    // From the centre, as the level's bottom row is: they move up together above the banner.
    if (play) view.pauseButton = &GearButton("Pause", *play, {0.5f, 0.5f}, {-440, -740}, 120);

    // ---- the menu shell
    auto& menuObject = engine.CreateObject("Menu");
    auto& menu = menuObject.AddComponent<MenuLogic>();
    // The function is passed, not called: the popup asks it on every opening, when the answer may
    // have changed since the menu was built.
    menu.settingsPopUpTemplate = MenuPopups::Settings(&InLevelNow);
    menu.exitPopUpTemplate = MenuPopups::Exit();
    menu.facebookBt = &view.facebookButton->gameObject();
    menu.facebookSecondBt = &view.facebookSecondButton->gameObject();
    menu.clearDataBt = &view.clearDataButton->gameObject();
    menu.selectLevelBt = &view.selectLevelButton->gameObject();
    menu.selectedLevelText = &input;
    menu._upLine = &up.gameObject();
    menu._downLine = &down.gameObject();
    menu.termsUrl = level.session ? level.session->termsUrl : LevelController::DEFAULT_TERMS_URL;  // one terms page
    view.menu = &menu;
    auto& fixer = menuObject.AddComponent<StartButtonFixer>();
    fixer.startButton = level.playButton;
    view.startFixer = &fixer;

    Ref<MenuLogic> ref = &menu;
    // Both gears make this same call. What differs is the popup's last button, captioned "Leave
    // level" or "Close" by InLevelNow when the popup is built.
    view.settingsButton->onClick.AddListener(OnMenu(ref, [](MenuLogic& m) { m.OnSettingsClick(false); }));
    if (view.pauseButton) view.pauseButton->onClick.AddListener(OnMenu(ref, [](MenuLogic& m) { m.OnSettingsClick(false); }));
    view.clearDataButton->onClick.AddListener(OnMenu(ref, [](MenuLogic& m) { m.OnClearDataClick(); }));
    view.selectLevelButton->onClick.AddListener(OnMenu(ref, [](MenuLogic& m) { m.OnSkipLevelsClick(); }));
    auto& events = GameEvents::Of(engine);
    // One handler serves three events, each binding passing on its own name. The two popup names
    // are the constants the templates set as hideEndEvent, so the end of a hide arrives here.
    for (const char* name : {MenuPopups::SETTINGS_HIDDEN_EVENT, MenuPopups::EXIT_HIDDEN_EVENT, LevelLoader::LEVEL_LOADED_EVENT})
        events.Bind(name, menu, OnMenu(ref, [name](MenuLogic& m) { m.OnGameEvent(name); }));
    return view;
}
