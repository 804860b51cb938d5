/*
 * Runs one scenario through the event hub: mixed named and catch-all handlers, one that throws,
 * then removal by destroying an owner and by unbinding one. A shared list of strings records who
 * ran and in which order.
 */
#include "platform/ui/GameEvents.h"

#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Corvel;

TEST(GameEventsTest, HandlersHearTheirEventsBeforeSendReturns) {
    EngineLog::SetEcho(false);
    World world;
    auto& events = GameEvents::Of(world.engine());
    auto& controller = world.engine().CreateObject("LevelController");
    auto& menu = world.engine().CreateObject("Menu");
    auto& marks = world.engine().CreateObject("Marks");
    std::vector<std::string> heard;
    events.Bind("OnLevelLoaded", marks, [&] { heard.push_back("marks loaded"); });
    events.BindAll(menu, [&](const std::string& name) { heard.push_back("menu " + name); });
    events.Bind("OnFindClick", controller, [&] {
        heard.push_back("controller find");
        throw std::runtime_error("handler broke");
    });
    events.Bind("OnFindClick", marks, [&] { heard.push_back("marks find"); });

    // This goes through the current engine, so it also checks that Current finds the same hub as
    // Of.
    GameEvents::SendEvent("OnLevelLoaded");
    events.Send("OnFindClick");
    // The catch-all handler was bound second, so it runs after the first handler of one event and
    // before both handlers of the other.
    EXPECT_EQ(heard, (std::vector<std::string>{"marks loaded", "menu OnLevelLoaded", "menu OnFindClick",
                                               "controller find", "marks find"}));
    // The exception must end up in the log, and "marks find" above shows that delivery went on
    // after it.
    EXPECT_TRUE(world.log().Contains("handler broke"));

    // The handlers of a destroyed object are dropped; unbinding an owner removes its handlers.
    heard.clear();
    GameObject::Destroy(&marks);
    events.UnbindOwner(controller);
    events.Send("OnFindClick");
    EXPECT_EQ(heard, std::vector<std::string>{"menu OnFindClick"});
    // Of the four bindings, two went with marks and one with controller, leaving the menu's.
    EXPECT_EQ(events.HandlerCount(), 1u);
    // Three sends were made; clearing heard does not touch the hub's own record.
    EXPECT_EQ(events.Sent().size(), 3u);
}

}  // namespace
