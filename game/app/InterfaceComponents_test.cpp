// The small interface components and utilities.

#include "game/app/AnimationEventActions.h"
#include "game/app/ButtonAlpha.h"
#include "game/app/IndicationShowPopup.h"
#include "game/app/JsonLoader.h"
#include "game/app/MicroAnimationRandomizer.h"
#include "game/app/MultiKeyDictionary.h"
#include "game/app/Rotate.h"
#include "game/app/TextArkFixer.h"
#include "platform/engine/World.h"
#include "platform/ui/GameEvents.h"
#include "platform/ui/PopupTemplate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Corvel {
namespace {

// The two timed frames add up to 0.75 seconds, which at 100 degrees per second is 75 degrees; with
// the starting 20 that makes 95 about y. The frame of zero length lets the component start before
// time counts.
TEST(Rotate, TurnsAHundredDegreesPerSecondAboutTheVerticalAxisFromItsStartAngles) {
    World world;
    auto& object = world.engine().CreateObject("Coin");
    object.transform().localEulerAngles = {10, 20, 30};
    object.AddComponent<Rotate>();
    world.RunFrame(Seconds(0));  // start
    world.RunFrame(Seconds(0.5));
    world.RunFrame(Seconds(0.25));
    EXPECT_NEAR(object.transform().localEulerAngles.y, 95.0f, 1e-3);
    EXPECT_EQ(object.transform().localEulerAngles.x, 10.0f);
    EXPECT_EQ(object.transform().localEulerAngles.z, 30.0f);
}

// The width drives the bend: "Champion" has 8 characters of 10 units, so 80 units and 0.0475 * 80
// = 3.8 degrees. The long text has 68 characters, so 680 units would give 32.3 degrees, and the
// limit has to be what holds it back.
TEST(TextArkFixer, BendsByTheTextWidthAfterHalfASecondButNeverBeyondTheLimit) {
    World world;
    auto make = [&world](const char* text) -> CurvedText& {
        auto& object = world.engine().CreateObject(text);
        auto& label = object.AddComponent<Text>(text);
        label.fontSize = 20;  // 10 units per character
        auto& curve = object.AddComponent<CurvedText>();
        object.AddComponent<TextArkFixer>();
        return curve;
    };
    CurvedText& shortText = make("Champion");
    CurvedText& longText = make("A championship title far too long for any ribbon on the winner chest");
    // The checks sit on both sides of the half second: at 0.4 nothing has bent yet, and at 0.6
    // both texts have.
    world.Advance(0.4);
    EXPECT_EQ(shortText.arcDegrees, 0.0f);
    world.Advance(0.2);
    EXPECT_NEAR(shortText.arcDegrees, 0.0475f * 80, 1e-4);
    EXPECT_FLOAT_EQ(longText.arcDegrees, TextArkFixer::MAX_ARC_DEGREES);
}

TEST(ButtonAlpha, FollowsTheButtonFromTheNextFrame) {
    World world;
    auto& object = world.engine().CreateObject("Buy");
    auto& button = object.AddComponent<Button>();
    auto& group = object.AddComponent<CanvasGroup>();
    object.AddComponent<ButtonAlpha>();
    button.interactable = false;
    world.RunFrame();
    EXPECT_FLOAT_EQ(group.alpha, 0.5f);
    button.interactable = true;
    // The button is already interactable again, but the alpha keeps its old value until a frame
    // has run; this pins down that the component follows once per frame and not at the moment of
    // the change.
    EXPECT_FLOAT_EQ(group.alpha, 0.5f);
    world.RunFrame();
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
}

TEST(IndicationShowPopup, ShowsThePlaceAndTheArrowOfTheMove) {
    World world;
    Popup* popup = PopupTemplate("PlaceMoved", [](Popup& p) {
        // Both arrows must start inactive: Show activates one and leaves the other alone, so the
        // check on "Down" rests on this setup.
        GameObject::Create("Up", &p.gameObject()).SetActive(false);
        GameObject::Create("Down", &p.gameObject()).SetActive(false);
        GameObject::Create("Place", &p.gameObject()).AddComponent<Text>();
        auto& indication = p.gameObject().AddComponent<IndicationShowPopup>();
        indication.arrowUpObject = p.gameObject().Find("Up");
        indication.arrowDownObject = p.gameObject().Find("Down");
        indication.userPlaceText = p.gameObject().Find("Place")->GetComponent<Text>();
    }).Instantiate();
    auto* indication = popup->gameObject().GetComponent<IndicationShowPopup>();
    indication->Show(true, "3");
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_TRUE(popup->gameObject().Find("Up")->ActiveSelf());
    EXPECT_FALSE(popup->gameObject().Find("Down")->ActiveSelf());
    EXPECT_EQ(popup->gameObject().Find("Place")->GetComponent<Text>()->GetText(), "3");

    // This object has no Popup, so Show returns right after setting the text and never reaches the
    // arrow references, which are left unset here. It also covers the Show that
    // IndicationMovePopup inherits.
    auto& bare = world.engine().CreateObject("Bare");
    auto& label = bare.AddComponent<Text>();
    auto& textOnly = bare.AddComponent<IndicationMovePopup>();
    textOnly.userPlaceText = &label;
    textOnly.Show(false, "12");
    EXPECT_EQ(label.GetText(), "12");
}

// The actions run from the mildest to the most final, because each later one takes away something
// the earlier checks need: the animator is checked before its object is turned off, and the object
// before it is destroyed.
TEST(AnimationEventActions, RaiseEventsAndTurnOffTheirObject) {
    World world;
    std::vector<std::string> events;
    auto& object = world.engine().CreateObject("Anim");
    auto& listener = world.engine().CreateObject("Listener");
    GameEvents::Of(world.engine()).Bind("DoneAnimEnd", listener, [&] { events.push_back("DoneAnimEnd"); });
    auto& animator = object.AddComponent<Animator>();
    auto& actions = object.AddComponent<AnimationEventActions>();
    actions.SendEvent("DoneAnimEnd");
    actions.DisableAnimator();
    EXPECT_EQ(events, std::vector<std::string>{"DoneAnimEnd"});
    EXPECT_FALSE(animator.Enabled());
    actions.DisableObject();
    EXPECT_FALSE(object.ActiveSelf());
    // The Ref can be asked after the destruction whether its object still exists, which a plain
    // reference could not. No frame runs in between, so the Ref must be empty as soon as
    // DestroyObject returns.
    Ref<GameObject> watch(&object);
    actions.DestroyObject();
    EXPECT_FALSE(watch);
}

TEST(MicroAnimationRandomizer, RestartsTheCurrentStateAtARandomPointOnEachEnable) {
    World world;
    // The values are used up in the order pushed, one for each enable: 0.25 for the first and 0.75
    // for the second.
    world.random().PushValue(0.25f);
    world.random().PushValue(0.75f);
    auto& object = world.engine().CreateObject("Idle");
    // The object is inactive while its components are added, so the first enable happens at
    // SetActive(true) below, when the animator already has a current state to restart.
    object.SetActive(false);
    auto& animator = object.AddComponent<Animator>();
    animator.Play("Base Layer.Idle", 0, 0);
    object.AddComponent<MicroAnimationRandomizer>();
    object.SetActive(true);
    EXPECT_FLOAT_EQ(animator.GetCurrentStateInfo(0).normalizedTime, 0.25f);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).fullPath, "Base Layer.Idle");
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_FLOAT_EQ(animator.GetCurrentStateInfo(0).normalizedTime, 0.75f);
}

TEST(JsonLoader, RaisesTheBodyOnSuccessAndOnlyLogsAFailure) {
    World world;
    world.http().ScriptText("http://host/ok.json", 200, R"({"a":1})");
    world.http().ScriptText("http://host/missing.json", 404, "");
    // The Button serves only as a component on which both loaders can run their routines.
    auto& runner = world.engine().CreateObject("Runner").AddComponent<Button>();
    JsonLoader ok(runner, "http://host/ok.json");
    JsonLoader missing(runner, "http://host/missing.json");
    std::vector<std::string> bodies;
    int failures = 0;
    using LoaderEvent = Event<JsonLoader*, std::string>;
    ok.OnLoadColmlete.Add(LoaderEvent::Make(&bodies, nullptr, [&](JsonLoader* sender, std::string body) {
        // A wrong sender is recorded as "?", so the single comparison of bodies below checks the
        // sender as well as the text.
        bodies.push_back(sender == &ok ? body : "?");
    }));
    // Writes into the same list, so a body raised for the 404 would also break that comparison.
    missing.OnLoadColmlete.Add(
        LoaderEvent::Make(&bodies, nullptr, [&](JsonLoader*, std::string) { bodies.push_back("unexpected"); }));
    missing.OnLoadFailed.Add(LoaderEvent::Make(&failures, nullptr, [&](JsonLoader*, std::string) { ++failures; }));
    ok.LoadJson();
    missing.LoadJson();
    world.RunFrames(5);
    EXPECT_EQ(bodies, std::vector<std::string>{R"({"a":1})"});
    EXPECT_EQ(failures, 0);
    // The log line shows that the failed request did finish, so the silence of its two events is a
    // result and not just a wait that was too short.
    EXPECT_TRUE(world.log().Contains("[JsonLoader] http://host/missing.json: HTTP 404"));
}

// ContainsKey is asked first, while the table is empty, to show that asking leaves the size at 0.
// Reading table["b"] is enough to create its empty inner map, which together with "a" makes the
// size 2.
TEST(MultiKeyDictionary, TheIndexerAddsAnInnerMapAndContainsKeyAddsNothing) {
    MultiKeyDictionary<std::string, int, std::string> table;
    EXPECT_FALSE(table.ContainsKey("a", 1));
    EXPECT_EQ(table.size(), 0u);
    table["a"][1] = "one";
    EXPECT_TRUE(table.ContainsKey("a", 1));
    EXPECT_FALSE(table.ContainsKey("a", 2));
    EXPECT_TRUE(table["b"].empty());
    EXPECT_EQ(table.size(), 2u);
}

}  // namespace
}  // namespace Corvel
