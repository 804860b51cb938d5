#include "platform/ui/RecyclingListView.h"

#include "platform/engine/World.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace Corvel;

// Rows of 100 units showing their number; the data source is a scene component, as in the game.
class Rows : public Component, public IListDataSource {
public:
    int count = 100;
    int fills = 0;
    CellTemplate row{"Row", [](GameObject& cell) { GameObject::Create("Label", &cell).AddComponent<Text>(); }};

    int GetNumberOfCells(RecyclingListView&) override { return count; }
    float GetCellViewSize(RecyclingListView&, int) override { return 100; }
    ListCell* GetCellView(RecyclingListView& list, int dataIndex, int) override {
        ListCell& cell = list.GetCellView(row);
        cell.gameObject().Find("Label")->GetComponent<Text>()->SetText("row " + std::to_string(dataIndex));
        ++fills;
        return &cell;
    }
};

class RecyclingListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        world.SetFrameStep(Seconds(0.1));
        auto& object = world.engine().CreateObject("Scroller");
        list = &object.AddComponent<RecyclingListView>();
        list->viewSize = 350;
        rows = &object.AddComponent<Rows>();
        list->SetDataSource(rows);
        list->ReloadData();
    }
    std::vector<int> Visible() const {
        std::vector<int> out;
        for (auto* c : list->VisibleCells()) out.push_back(c->DataIndex());
        return out;
    }
    std::string LabelOf(int dataIndex) const {
        return list->CellAt(dataIndex)->gameObject().Find("Label")->GetComponent<Text>()->GetText();
    }
    World world;
    RecyclingListView* list = nullptr;
    Rows* rows = nullptr;
};

TEST_F(RecyclingListViewTest, MakesViewsOnlyForRowsInSightAndReusesThem) {
    EXPECT_EQ(Visible(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(list->ContentSize(), 10000);
    EXPECT_FLOAT_EQ(list->ScrollSize(), 9650);

    std::set<ListCell*> seen;
    for (float p = 0; p <= list->ScrollSize(); p += 37) {
        list->SetScrollPosition(p);
        for (auto* c : list->VisibleCells()) seen.insert(c);
    }
    list->SetScrollPosition(1e9f);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 9650);
    EXPECT_EQ(Visible(), (std::vector<int>{96, 97, 98, 99}));
    EXPECT_EQ(LabelOf(99), "row 99");
    EXPECT_LE(list->CreatedCellCount(), 5);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(list->CreatedCellCount()));
    // Each view sits at its row.
    EXPECT_FLOAT_EQ(list->CellAt(97)->gameObject().transform().localPosition.y, -9700);
}

TEST_F(RecyclingListViewTest, ReloadKeepsThePositionAndTheViews) {
    list->SetScrollPosition(1234);
    EXPECT_EQ(Visible(), (std::vector<int>{12, 13, 14, 15}));
    const int created = list->CreatedCellCount();

    rows->count = 50;
    list->ReloadData();
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 1234);
    EXPECT_EQ(Visible(), (std::vector<int>{12, 13, 14, 15}));
    EXPECT_EQ(LabelOf(12), "row 12");
    EXPECT_EQ(list->CreatedCellCount(), created);

    // Fewer rows than the position needs: clamped to the new end.
    rows->count = 10;
    list->ReloadData();
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 650);
    EXPECT_EQ(Visible(), (std::vector<int>{6, 7, 8, 9}));

    list->ReloadData(0);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 0);
    rows->count = 0;
    list->ReloadData();
    EXPECT_TRUE(Visible().empty());
    EXPECT_FLOAT_EQ(list->ScrollSize(), 0);
}

TEST_F(RecyclingListViewTest, AnimatedJumpEndsAtTheRowAtAShareOfTheView) {
    list->spacing = 10;
    list->ReloadData();
    int completions = 0;
    list->JumpToDataIndex(20, 0.45f, 0, true, Ease::InOutCubic, 0.5, [&] { ++completions; });
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 0);
    EXPECT_TRUE(list->IsJumping());
    world.RunFrame();
    const float part = list->ScrollPosition();
    // Row 20 starts at 20 x 110; counting the spacing before it, minus 0.45 of the view.
    const float target = 20 * 110 - 10 - 0.45f * 350;
    EXPECT_GT(part, 0);
    EXPECT_LT(part, target);
    world.Advance(0.5);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), target);
    EXPECT_EQ(completions, 1);
    EXPECT_NE(list->CellAt(20), nullptr);

    // Past the end: clamped; at once when no time is given.
    list->JumpToDataIndex(99, 0, 0, false);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), list->ScrollSize());
}

TEST_F(RecyclingListViewTest, DestroyedDataSourceLeavesAnEmptyList) {
    GameObject::Destroy(rows);
    list->ReloadData();
    EXPECT_EQ(list->NumberOfCells(), 0);
    EXPECT_TRUE(Visible().empty());
}

}  // namespace
