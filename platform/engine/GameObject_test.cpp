/*
 * Checks how a tree of GameObjects answers searches, moves, activation changes and destruction,
 * working through a World that supplies the engine and a readable log. The fixture rebuilds one
 * small tree for each of its tests, so a test may rearrange or destroy nodes freely. Numbered
 * Marker components show which objects a query reached and in what order. The last two tests build
 * their own World, since they need scenes, kept and hidden objects, or just one component.
 */
#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvel;

namespace {

struct Marker : Component {
    int id;
    explicit Marker(int id = 0) : id(id) {}
};
// Not attached to any object here, so a search for it has to walk the whole tree and still return
// null.
struct Other : Component {};

std::vector<int> Ids(const std::vector<Marker*>& ms) {
    std::vector<int> out;
    for (auto* m : ms) out.push_back(m->id);
    return out;
}

// root
// ├─ a (1)
// │  ├─ a1 (2)        inactive
// │  │  └─ a1x (3)
// │  └─ a2 (4)
// └─ b (5)
class HierarchyTest : public ::testing::Test {
protected:
    HierarchyTest() {
        Engine& e = world.engine();
        root = &e.CreateObject("root");
        a = &e.CreateObject("a", root);
        a1 = &e.CreateObject("a1", a);
        a1x = &e.CreateObject("a1x", a1);
        a2 = &e.CreateObject("a2", a);
        b = &e.CreateObject("b", root);
        // The objects are listed depth first, so a full walk in hierarchy order yields ascending
        // ids. The root gets no Marker.
        int id = 1;
        for (auto* o : {a, a1, a1x, a2, b}) o->AddComponent<Marker>(id++);
        a1->SetActive(false);
    }
    World world;
    GameObject *root, *a, *a1, *a1x, *a2, *b;
};

TEST_F(HierarchyTest, ComponentsInChildrenFollowHierarchyOrder) {
    // The inactive a1 cuts off its whole subtree: 3 is missing too, although a1x itself is
    // switched on.
    EXPECT_EQ(Ids(root->GetComponentsInChildren<Marker>()), (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(Ids(root->GetComponentsInChildren<Marker>(true)), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(root->GetComponentInChildren<Marker>()->id, 1);
    // The starting object obeys the same rule as its descendants, so an inactive a1 is not even
    // asked for its own Marker.
    EXPECT_EQ(a1->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(a1->GetComponentInChildren<Marker>(true)->id, 2);
    EXPECT_EQ(root->GetComponentInChildren<Other>(true), nullptr);
}

TEST_F(HierarchyTest, FindByNameAndPath) {
    EXPECT_EQ(root->FindInChildren("a1x"), nullptr);
    EXPECT_EQ(root->FindInChildren("a1x", true), a1x);
    EXPECT_EQ(root->FindInChildren("b"), b);
    EXPECT_EQ(root->FindInChildren("root"), nullptr) << "only descendants";
    EXPECT_EQ(root->Find("a/a1/a1x"), a1x) << "paths see inactive objects";
    EXPECT_EQ(root->Find("a/missing"), nullptr);
    EXPECT_EQ(world.engine().Find("a2"), a2);
    EXPECT_EQ(world.engine().Find("a1"), nullptr);
}

TEST_F(HierarchyTest, ReparentingKeepsOrderAndRefusesCycles) {
    b->SetParent(a, 0);
    EXPECT_EQ(a->Children(), (std::vector<GameObject*>{b, a1, a2}));
    EXPECT_EQ(b->SiblingIndex(), 0);
    EXPECT_EQ(root->Children(), (std::vector<GameObject*>{a}));
    // a1x lies below a, so this move would close a loop. The call leaves the parent as it was and
    // logs a message.
    a->SetParent(a1x);
    EXPECT_EQ(a->Parent(), root);
    EXPECT_TRUE(world.log().Contains("own descendant"));
}

TEST_F(HierarchyTest, ActiveInHierarchyFollowsAncestors) {
    EXPECT_FALSE(a1x->ActiveInHierarchy());
    EXPECT_TRUE(a1x->ActiveSelf());
    a2->SetParent(a1);
    // The component's own enabled flag was not touched; its new inactive ancestor alone makes it
    // report false.
    EXPECT_FALSE(a2->GetComponent<Marker>()->IsActiveAndEnabled());
    a1->SetActive(true);
    EXPECT_TRUE(a2->ActiveInHierarchy());
}

TEST_F(HierarchyTest, DestroyingAParentTakesItsSubtree) {
    Ref<GameObject> child = a1x;
    world.engine().Destroy(*a);
    // No frame has run since the destroy, so the Ref must read null at once.
    EXPECT_FALSE(child);
    EXPECT_EQ(root->Children(), (std::vector<GameObject*>{b}));
    EXPECT_EQ(world.engine().FindAllOfType<Marker>(true).size(), 1u);
}

TEST_F(HierarchyTest, WorldPositionComposesParentScaleAndPosition) {
    root->transform().localPosition = {10, 0, 0};
    root->transform().localScale = {2, 2, 1};
    a->transform().localPosition = {1, 1, 0};
    a2->transform().localPosition = {1, 0, 0};
    // a lands at (10 + 2*1, 0 + 2*1) = (12, 2). The root's scale carries on down to a2, whose
    // offset of 1 counts as 2 and gives x = 14.
    EXPECT_EQ(a2->WorldPosition(), (Vector3{14, 2, 0}));
}

TEST(FindFirstOfType, SeesActiveObjectsOfTheLoadedScenesAndKeptOnes) {
    World world;
    Engine& e = world.engine();
    // The new scene creates nothing, so whatever is found after the load has survived from before.
    e.RegisterScene("Menu", 0, [](Engine&) {});
    auto& inactive = e.CreateObject("inactive");
    inactive.AddComponent<Marker>(1);
    inactive.SetActive(false);
    auto& hidden = e.CreateObject("hidden");
    hidden.SetHidden(true);
    hidden.AddComponent<Marker>(2);
    auto& kept = e.CreateObject("kept");
    kept.AddComponent<Marker>(3).SetEnabled(false);  // disabled components are still found
    kept.KeepAcrossScenes();
    e.CreateObject("plain").AddComponent<Marker>(4);

    EXPECT_EQ(FindFirstOfType<Marker>()->id, 3);
    // Including inactive objects brings back id 1, but not the hidden object with id 2.
    EXPECT_EQ(e.FindFirstOfType<Marker>(true)->id, 1);
    EXPECT_EQ(Ids(e.FindAllOfType<Marker>()), (std::vector<int>{3, 4}));
    e.LoadSceneAsync("Menu");
    // The load is asynchronous and needs frames to finish before the result can be checked.
    world.RunFrames(3);
    EXPECT_EQ(Ids(e.FindAllOfType<Marker>(true)), (std::vector<int>{3}));
    EXPECT_TRUE(hidden.IsAlive()) << "hidden objects survive scene changes but are never found";
}

TEST(ComponentName, PlainClassNameWithoutNamespaces) {
    World world;
    auto& m = world.engine().CreateObject("o").AddComponent<Marker>();
    EXPECT_EQ(m.TypeName(), "Marker");
    EXPECT_EQ(PlainTypeName(typeid(Corvel::World)), "World");
}

}  // namespace
