/*
 * Checks that a label takes the id known when its object is activated and does not follow later
 * changes.
 */
#include "game/app/UserID.h"

#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "platform/engine/World.h"

#include <gtest/gtest.h>

namespace Corvel {
namespace {

TEST(UserIDLabel, IsFilledOnceAtCreation) {
    World world;
    // The object is activated only once both components are in place, so the label is ready when
    // the id is written.
    auto makeLabel = [&world](const char* name) -> Text& {
        auto& object = world.engine().CreateObject(name);
        object.SetActive(false);
        auto& text = object.AddComponent<Text>();
        object.AddComponent<UserID>();
        object.SetActive(true);
        return text;
    };
    Text& early = makeLabel("Early");
    EXPECT_EQ(early.GetText(), "UserID: 0");
    Brivo::BrivoCommunicator::Instance()->Auth()->SetUserID(42);
    // Frames run after the id changes, so a per-frame refresh would show up in the next check.
    world.RunFrames(2);
    EXPECT_EQ(early.GetText(), "UserID: 0");
    EXPECT_EQ(makeLabel("Late").GetText(), "UserID: 42");
}

}  // namespace
}  // namespace Corvel
