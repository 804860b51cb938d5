/*
 * Checks scene loading through the engine: progress per frame, holding back activation, what
 * survives a change, refused requests and queued loads. The fixture registers two scenes whose
 * builders create objects that log their destruction, then loads the first and clears the log.
 * Each test therefore begins with "Loader" active and an empty events list, and reads the order of
 * teardown and building from that list.
 */
#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvel;

namespace {

struct Tracked : Component {
    std::vector<std::string>* log;
    explicit Tracked(std::vector<std::string>* l) : log(l) {}
    void OnDestroy() override { log->push_back(gameObject().Name() + " destroyed"); }
};

class SceneTest : public ::testing::Test {
protected:
    SceneTest() {
        Engine& e = world.engine();
        e.RegisterScene("Loader", 0, [this](Engine& e) { e.CreateObject("loader ui").AddComponent<Tracked>(&events); });
        e.RegisterScene("Main", 1, [this](Engine& e) {
            // Recorded from inside the builder, so the entry shows which scene is active while the
            // objects are being made.
            events.push_back("Main built, active scene " + e.ActiveScene().Name());
            e.CreateObject("menu").AddComponent<Tracked>(&events);
        });
        // With three load frames each frame adds a third of 0.9, which gives the 0.3, 0.6 and 0.9
        // expected below.
        e.SetSceneLoadFrames(3);
        auto first = e.LoadSceneAsync("Loader");
        world.RunUntil([&] { return first->IsDone(); }, 1.0);
        events.clear();
    }
    std::vector<std::string> events;  // outlives the world, whose teardown destroys objects
    World world;
};

TEST_F(SceneTest, ProgressStopsAtNineTenthsUntilActivationIsAllowed) {
    Engine& e = world.engine();
    auto load = e.LoadSceneAsync(1);
    ASSERT_NE(load, nullptr);
    // Set before any frame runs, so the load cannot reach activation first. Six frames then go
    // well past the three it needs.
    load->SetAllowSceneActivation(false);
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        world.RunFrame();
        progress.push_back(load->Progress());
    }
    EXPECT_FLOAT_EQ(progress[0], 0.3f);
    EXPECT_FLOAT_EQ(progress[1], 0.6f);
    for (int i = 2; i < 6; ++i) EXPECT_EQ(progress[i], 0.9f) << i;  // exactly the float 0.9
    EXPECT_FALSE(load->IsDone());
    EXPECT_EQ(e.ActiveScene().Name(), "Loader");
    EXPECT_TRUE(events.empty());

    bool completed = false;
    load->Completed.Add(Event<>::Make(nullptr, nullptr, [&] { completed = true; }));
    load->SetAllowSceneActivation(true);
    world.RunFrame();
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(load->Progress(), 1.0f);
    EXPECT_TRUE(completed);
    // The order matters: the old scene's objects go first, then the builder runs with the new
    // scene already active.
    EXPECT_EQ(events, (std::vector<std::string>{"loader ui destroyed", "Main built, active scene Main"}));
    EXPECT_EQ(e.ActiveScene().BuildIndex(), 1);
}

TEST_F(SceneTest, KeptObjectsSurviveTheChangeWithTheirChildren) {
    Engine& e = world.engine();
    auto& service = e.CreateObject("service");
    auto& part = e.CreateObject("part", &service);
    part.AddComponent<Tracked>(&events);
    part.KeepAcrossScenes();  // marks the root, which takes its children along
    auto& quitHook = e.CreateObject("quit hook");
    quitHook.SetHidden(true);
    // A Ref tests false once its object is destroyed, so it can still be asked after the load,
    // when a plain pointer would dangle.
    Ref<GameObject> loaderUi = e.Find("loader ui");
    ASSERT_TRUE(loaderUi);

    std::vector<std::string> loaded;
    // Added after the fixture's own load of "Loader", so only the change to "Main" is expected in
    // the list.
    e.SceneLoaded.Add(Event<Scene&>::Make(nullptr, nullptr, [&](Scene& s) { loaded.push_back(s.Name()); }));
    auto load = e.LoadSceneAsync("Main");
    world.RunUntil([&] { return load->IsDone(); }, 1.0);

    EXPECT_FALSE(loaderUi);
    EXPECT_TRUE(service.IsAlive());
    EXPECT_TRUE(part.IsAlive());
    EXPECT_TRUE(service.IsKept());
    EXPECT_TRUE(quitHook.IsAlive());
    EXPECT_EQ(loaded, (std::vector<std::string>{"Main"}));
    EXPECT_NE(e.Find("menu"), nullptr);
    EXPECT_EQ(e.Find("menu")->GetScene(), &e.ActiveScene());
}

TEST_F(SceneTest, UnknownSceneIsRefusedWithAnError) {
    EXPECT_EQ(world.engine().LoadSceneAsync("Nowhere"), nullptr);
    // Only the build indices 0 and 1 are registered.
    EXPECT_EQ(world.engine().LoadSceneAsync(7), nullptr);
    EXPECT_TRUE(world.log().Contains("Nowhere"));
    EXPECT_TRUE(world.log().Contains("build index 7"));
}

TEST_F(SceneTest, LoadsRequestedTogetherRunOneAfterAnother) {
    Engine& e = world.engine();
    auto main = e.LoadSceneAsync("Main");
    auto back = e.LoadSceneAsync("Loader");
    world.RunUntil([&] { return main->IsDone(); }, 1.0);
    EXPECT_FALSE(back->IsDone());
    // Zero progress shows that the second load has not begun while the first was running; the two
    // do not share load frames.
    EXPECT_EQ(back->Progress(), 0.0f);
    world.RunUntil([&] { return back->IsDone(); }, 1.0);
    EXPECT_EQ(e.ActiveScene().Name(), "Loader");
    EXPECT_EQ(e.Find("menu"), nullptr);
}

}  // namespace
