#pragma once
// RecyclingListView: a vertical scrolling list that makes views only for the rows in sight and
// reuses the views of rows that scroll out of it.
//
// The data source gives the row count, each row's size, and the view of a row: it takes a view
// with GetCellView(template) (a recycled one of that kind, or a new one made by the template),
// fills it and returns it. GetCellView hands the view out active; the data source may hide it.
// Rows start at scroll position 0 and follow each other with `spacing` between them; row i's view
// sits at local y = -(start of row i). Positions are in UI units, 0 = top of the list.
//
// ReloadData asks the data source again (count, sizes, views) and keeps the scroll position
// (clamped to the new content); ReloadData(normalized) puts it at a share of the scroll range.
// Main thread only.

#include "platform/engine/Component.h"
#include "platform/ui/Ease.h"
#include "platform/ui/Tween.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Corvel {

class RecyclingListView;

// The view of one row; sits on the view's root object (the template adds what it shows).
class ListCell : public Component {
public:
    const std::string& Identifier() const { return identifier_; }
    int DataIndex() const { return dataIndex_; }
    int CellIndex() const { return cellIndex_; }

private:
    friend class RecyclingListView;
    std::string identifier_;
    int dataIndex_ = -1;
    int cellIndex_ = -1;
};

// How to make one kind of row view: `build` gets the new view's root object (which already has a
// RectTransform and a ListCell) and adds the rest.
struct CellTemplate {
    std::string identifier;
    std::function<void(GameObject& cell)> build;
};

class IListDataSource {
public:
    virtual ~IListDataSource() = default;
    virtual int GetNumberOfCells(RecyclingListView& list) = 0;
    virtual float GetCellViewSize(RecyclingListView& list, int dataIndex) = 0;
    virtual ListCell* GetCellView(RecyclingListView& list, int dataIndex, int cellIndex) = 0;
};

class RecyclingListView : public Component {
public:
    float viewSize = 1000;  // visible length of the list
    float spacing = 0;      // between rows

    // A data source that is an engine object is dropped when that object is destroyed.
    void SetDataSource(IListDataSource* source);
    IListDataSource* DataSource() const;

    // A view for the data source's GetCellView: a recycled one of the template's kind or a new one.
    ListCell& GetCellView(const CellTemplate& cellTemplate);

    void ReloadData();
    void ReloadData(float normalizedPosition);

    float ScrollPosition() const { return position_; }
    void SetScrollPosition(float position);
    float ContentSize() const;
    // Length that can be scrolled: content minus view, at least 0.
    float ScrollSize() const;
    float NormalizedScrollPosition() const;
    int NumberOfCells() const { return static_cast<int>(sizes_.size()); }

    // Scroll position that puts the start of the row at the top of the view.
    float GetScrollPositionForDataIndex(int dataIndex) const;
    // Scrolls so that the point `cellOffset` (share of the row's size) of the row sits at
    // `scrollerOffset` (share of the view size) from the top, over `seconds` of real time with
    // `ease` (at once when seconds <= 0). useSpacing counts the spacing before the row as part of
    // it. The target is clamped to the scroll range; onComplete runs when the jump has ended.
    void JumpToDataIndex(int dataIndex, float scrollerOffset = 0, float cellOffset = 0, bool useSpacing = true,
                         Ease ease = Ease::Linear, double seconds = 0, std::function<void()> onComplete = {});
    bool IsJumping() const { return jump_ && jump_->IsActive(); }

    // Views of the rows in sight, in row order.
    std::vector<ListCell*> VisibleCells() const;
    ListCell* CellAt(int dataIndex) const;
    // Views made so far (visible and recycled).
    int CreatedCellCount() const { return created_; }

protected:
    void OnDestroy() override;

private:
    void Layout(bool rebuildAll);
    void Recycle(ListCell& cell);
    float RowStart(int dataIndex) const;

    IListDataSource* source_ = nullptr;
    bool sourceIsObject_ = false;
    std::weak_ptr<const void> sourceLife_;
    std::vector<float> sizes_;
    std::vector<float> starts_;
    float position_ = 0;
    std::vector<Ref<ListCell>> active_;  // in row order
    std::vector<Ref<ListCell>> pool_;
    int created_ = 0;
    TweenPtr jump_;
    bool layingOut_ = false;
};

}  // namespace Corvel
