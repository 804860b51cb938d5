#include "platform/engine/MonoSingleton.h"

#include "platform/engine/World.h"

#include <gtest/gtest.h>

using namespace Corvel;

namespace {

struct Network : MonoSingleton<Network> {
    int inits = 0;
    static inline int destroyedSingletons = 0;

protected:
    void InitSingleton() override { ++inits; }
    void OnDestroySingleton() override { ++destroyedSingletons; }
};

namespace inner {
struct Wallet : MonoSingleton<Wallet> {};
}  // namespace inner

TEST(MonoSingleton, CreatedOnFirstUseAsAnObjectNamedAfterTheType) {
    World world;
    Network* first = Network::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().Name(), "Network");
    EXPECT_EQ(Network::Instance(), first);
    EXPECT_EQ(first->inits, 1) << "init runs once although the creation step also holds it";
    EXPECT_EQ(world.engine().FindAllOfType<Network>().size(), 1u);
    EXPECT_EQ(inner::Wallet::Instance()->gameObject().Name(), "Wallet");
}

TEST(MonoSingleton, ExistingSceneObjectIsTakenInsteadOfANewOne) {
    World world;
    auto& placed = world.engine().CreateObject("placed").AddComponent<Network>();
    EXPECT_EQ(Network::Instance(), &placed);
    EXPECT_EQ(placed.inits, 1);
    EXPECT_EQ(world.engine().Objects().size(), 1u);
}

TEST(MonoSingleton, SecondInstanceLogsTheErrorAndDisablesItself) {
    World world;
    Network* first = Network::Instance();
    auto& second = world.engine().CreateObject("second").AddComponent<Network>();
    bool logged = false;
    for (auto& line : world.log().Lines())
        if (line.level == LogLevel::Error &&
            line.text == "There is more than one objects of singletone type 'Network on the scene'")
            logged = true;
    EXPECT_TRUE(logged);
    EXPECT_FALSE(second.Enabled());
    EXPECT_TRUE(second.IsAlive()) << "it stays in the scene";
    EXPECT_EQ(second.inits, 0);
    EXPECT_EQ(Network::Instance(), first);
}

TEST(MonoSingleton, NewInstanceAfterTheOldOneIsDestroyed) {
    World world;
    Network* first = Network::Instance();
    world.engine().Destroy(first->gameObject());
    EXPECT_EQ(Network::destroyedSingletons, 1);
    world.RunFrame();  // the old memory is gone now
    Network* second = Network::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsAlive());
    EXPECT_EQ(second->inits, 1);
    EXPECT_EQ(world.engine().FindAllOfType<Network>().size(), 1u);
}

TEST(MonoSingleton, LocksOfDifferentTypesAreIndependent) {
    World world;
    // Creating one singleton inside another's creation takes both locks without deadlock.
    struct Outer : MonoSingleton<Outer> {
        inner::Wallet* wallet = nullptr;

    protected:
        void InitSingleton() override { wallet = inner::Wallet::Instance(); }
    };
    EXPECT_NE(Outer::Instance()->wallet, nullptr);
}

}  // namespace
