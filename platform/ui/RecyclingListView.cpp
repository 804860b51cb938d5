#include "platform/ui/RecyclingListView.h"

#include "platform/runtime/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Corvel {

namespace {
float Sane(float v) { return std::isfinite(v) && v > 0 ? v : 0; }
}  // namespace

void RecyclingListView::SetDataSource(IListDataSource* source) {
    source_ = source;
    const auto* target = dynamic_cast<const RefTarget*>(source);
    sourceIsObject_ = target != nullptr;
    sourceLife_ = target ? target->LifeToken() : std::weak_ptr<const void>();
}

IListDataSource* RecyclingListView::DataSource() const {
    if (sourceIsObject_ && sourceLife_.expired()) return nullptr;
    return source_;
}

ListCell& RecyclingListView::GetCellView(const CellTemplate& cellTemplate) {
    for (auto it = pool_.begin(); it != pool_.end(); ++it) {
        ListCell* cell = it->Get();
        if (cell && cell->identifier_ == cellTemplate.identifier) {
            pool_.erase(it);
            cell->gameObject().SetActive(true);
            return *cell;
        }
    }
    auto& object = GameObject::Create(cellTemplate.identifier, &gameObject());
    object.AddComponent<RectTransform>();
    auto& cell = object.AddComponent<ListCell>();
    cell.identifier_ = cellTemplate.identifier;
    ++created_;
    if (cellTemplate.build) cellTemplate.build(object);
    return cell;
}

void RecyclingListView::Recycle(ListCell& cell) {
    cell.dataIndex_ = -1;
    cell.cellIndex_ = -1;
    cell.gameObject().SetActive(false);
    pool_.emplace_back(&cell);
}

float RecyclingListView::RowStart(int dataIndex) const {
    if (dataIndex <= 0 || starts_.empty()) return 0;
    if (dataIndex >= static_cast<int>(starts_.size())) return ContentSize();
    return starts_[static_cast<std::size_t>(dataIndex)];
}

float RecyclingListView::ContentSize() const {
    if (sizes_.empty()) return 0;
    return starts_.back() + sizes_.back();
}

float RecyclingListView::ScrollSize() const { return std::max(0.0f, ContentSize() - Sane(viewSize)); }

float RecyclingListView::NormalizedScrollPosition() const {
    const float range = ScrollSize();
    return range > 0 ? position_ / range : 0;
}

void RecyclingListView::ReloadData() {
    auto* source = DataSource();
    sizes_.clear();
    starts_.clear();
    const int count = source ? std::max(0, source->GetNumberOfCells(*this)) : 0;
    float at = 0;
    for (int i = 0; i < count; ++i) {
        const float size = Sane(source->GetCellViewSize(*this, i));
        starts_.push_back(at);
        sizes_.push_back(size);
        at += size + Sane(spacing);
    }
    position_ = std::clamp(position_, 0.0f, ScrollSize());
    Layout(true);
}

void RecyclingListView::ReloadData(float normalizedPosition) {
    ReloadData();
    if (!std::isfinite(normalizedPosition)) normalizedPosition = 0;
    SetScrollPosition(std::clamp(normalizedPosition, 0.0f, 1.0f) * ScrollSize());
}

void RecyclingListView::SetScrollPosition(float position) {
    if (!std::isfinite(position)) position = 0;
    position_ = std::clamp(position, 0.0f, ScrollSize());
    Layout(false);
}

float RecyclingListView::GetScrollPositionForDataIndex(int dataIndex) const {
    return RowStart(std::clamp(dataIndex, 0, std::max(0, NumberOfCells() - 1)));
}

void RecyclingListView::JumpToDataIndex(int dataIndex, float scrollerOffset, float cellOffset, bool useSpacing,
                                        Ease ease, double seconds, std::function<void()> onComplete) {
    if (jump_) jump_->Kill();
    jump_.reset();
    float target = 0;
    if (NumberOfCells() > 0) {
        const int i = std::clamp(dataIndex, 0, NumberOfCells() - 1);
        float rowStart = RowStart(i);
        if (useSpacing && i > 0) rowStart -= Sane(spacing);
        target = rowStart - scrollerOffset * Sane(viewSize) + cellOffset * sizes_[static_cast<std::size_t>(i)];
    }
    if (!std::isfinite(target)) target = 0;
    target = std::clamp(target, 0.0f, ScrollSize());
    if (seconds <= 0) {
        SetScrollPosition(target);
        if (onComplete) onComplete();
        return;
    }
    Ref<RecyclingListView> self(*this);
    jump_ = Tween::Float(position_, target, seconds,
                         [self](float v) {
                             if (auto* list = self.Get()) list->SetScrollPosition(v);
                         })
                ->SetEase(ease)
                ->SetUnscaledTime()
                ->SetLink(*this);
    if (onComplete) jump_->OnComplete(std::move(onComplete));
}

void RecyclingListView::Layout(bool rebuildAll) {
    // A data source that scrolls from inside GetCellView must not re-enter the layout.
    if (layingOut_) return;
    layingOut_ = true;
    std::erase_if(active_, [](const Ref<ListCell>& c) { return !c; });
    std::erase_if(pool_, [](const Ref<ListCell>& c) { return !c; });

    // Rows overlapping the view; rows are laid out in order, so these are one run.
    int first = 0, last = -1;
    const float top = position_, bottom = position_ + Sane(viewSize);
    for (int i = 0; i < NumberOfCells(); ++i) {
        const float start = starts_[static_cast<std::size_t>(i)];
        const float end = start + sizes_[static_cast<std::size_t>(i)];
        if (start >= bottom) break;
        if (end <= top) continue;
        if (last < first) first = i;
        last = i;
    }

    std::vector<Ref<ListCell>> keep;
    for (auto& ref : active_) {
        ListCell* c = ref.Get();
        if (!rebuildAll && c->dataIndex_ >= first && c->dataIndex_ <= last) keep.push_back(ref);
        else Recycle(*c);
    }
    active_.clear();

    auto* source = DataSource();
    for (int i = first; i <= last; ++i) {
        ListCell* cell = nullptr;
        for (auto& ref : keep)
            if (ref && ref->dataIndex_ == i) cell = ref.Get();
        if (!cell && source) {
            cell = source->GetCellView(*this, i, i);
            if (cell && cell->IsAlive()) {
                cell->dataIndex_ = i;
                cell->cellIndex_ = i;
            } else {
                cell = nullptr;
            }
        }
        if (!cell) continue;
        cell->gameObject().transform().localPosition = {0, -starts_[static_cast<std::size_t>(i)], 0};
        if (auto* rect = cell->GetComponent<RectTransform>()) rect->size.y = sizes_[static_cast<std::size_t>(i)];
        active_.emplace_back(cell);
    }
    layingOut_ = false;
}

std::vector<ListCell*> RecyclingListView::VisibleCells() const {
    std::vector<ListCell*> out;
    for (auto& ref : active_)
        if (ref) out.push_back(ref.Get());
    return out;
}

ListCell* RecyclingListView::CellAt(int dataIndex) const {
    for (auto& ref : active_)
        if (ref && ref->dataIndex_ == dataIndex) return ref.Get();
    return nullptr;
}

void RecyclingListView::OnDestroy() {
    if (jump_) jump_->Kill();
    jump_.reset();
}

}  // namespace Corvel
