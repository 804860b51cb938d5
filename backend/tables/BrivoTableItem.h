#pragma once
// Rows of a server table and the root object of a table file.
//
// A table file is gzip-compressed JSON: {"list": [row, row, ...]}, each row an object with "id"
// and the row type's own keys (named as the row's members).
//
// A row type derives from BrivoTableItem. A list-wrapper type W names how a file becomes rows:
// - Most tables use the JSON object mapper: W derives from BrivoTableItemsListWrapper<T> and the
//   row type has a from_json(const nlohmann::ordered_json&, T&) found by argument-dependent lookup
//   (it calls ReadTableItemId for "id", then reads its own keys). Mapper rules: keys match member
//   names exactly, a missing key leaves the member at its default, extra keys are ignored, a value
//   of the wrong JSON type is an error.
// - A table with a hand-written reader gives W a static
//   `std::shared_ptr<W> FromTableData(const BrivoObjectPtr& data)` (data parsed by the record's own
//   JSON reader; none for the text "null") and a `static constexpr const char* TYPE_NAME`.
//
// Rows are shared, immutable once a load has published them.

#include "backend/record/BrivoObject.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Corvel::Brivo {

class BrivoTableItem {
public:
    virtual ~BrivoTableItem() = default;
    std::int32_t id = 0;
};

// Marker base of every list wrapper.
class IBrivoTableItemsListWrapperBase {
public:
    virtual ~IBrivoTableItemsListWrapperBase() = default;
};

template <class T>
class IBrivoTableItemsListWrapper : public IBrivoTableItemsListWrapperBase {
public:
    using Item = T;
    using ItemList = std::vector<std::shared_ptr<T>>;
    // The rows in file order; none when the file had no "list" (or "list": null).
    virtual std::shared_ptr<ItemList> list() const = 0;
    virtual void list(std::shared_ptr<ItemList> value) = 0;
};

// The plain wrapper: a list member and nothing else. Wrappers filled by the object mapper derive
// from it.
template <class T>
class BrivoTableItemsListWrapper : public IBrivoTableItemsListWrapper<T> {
public:
    using typename IBrivoTableItemsListWrapper<T>::ItemList;
    std::shared_ptr<ItemList> list() const override { return list_; }
    void list(std::shared_ptr<ItemList> value) override { list_ = std::move(value); }

private:
    std::shared_ptr<ItemList> list_;
};

// Reads "id" when present; a value that is not an integer in the 32-bit range is an error.
inline void ReadTableItemId(const nlohmann::ordered_json& json, BrivoTableItem& item) {
    if (!json.is_object()) throw std::invalid_argument("table row is not an object");
    auto it = json.find("id");
    if (it == json.end()) return;
    if (!it->is_number_integer()) throw std::invalid_argument("table row \"id\" is not an integer");
    if (it->is_number_unsigned()) {
        auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::out_of_range("table row \"id\" is out of range");
        item.id = static_cast<std::int32_t>(v);
        return;
    }
    auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw std::out_of_range("table row \"id\" is out of range");
    item.id = static_cast<std::int32_t>(v);
}

inline void from_json(const nlohmann::ordered_json& json, BrivoTableItem& item) { ReadTableItemId(json, item); }

// The object mapper for a wrapper derived from BrivoTableItemsListWrapper<T>: "list" absent or
// null gives no list; an array gives one row per element, each through from_json of the row type;
// a null element or any other "list" value is an error.
template <class W>
    requires std::is_base_of_v<BrivoTableItemsListWrapper<typename W::Item>, W>
void from_json(const nlohmann::ordered_json& json, W& wrapper) {
    using T = typename W::Item;
    if (!json.is_object()) throw std::invalid_argument("table file is not a JSON object");
    auto it = json.find("list");
    if (it == json.end() || it->is_null()) {
        wrapper.list(nullptr);
        return;
    }
    if (!it->is_array()) throw std::invalid_argument("table file \"list\" is not an array");
    auto rows = std::make_shared<typename W::ItemList>();
    rows->reserve(it->size());
    for (const auto& element : *it) {
        if (element.is_null()) throw std::invalid_argument("table file holds a null row");
        auto row = std::make_shared<T>();
        from_json(element, *row);
        rows->push_back(std::move(row));
    }
    wrapper.list(std::move(rows));
}

}  // namespace Corvel::Brivo
