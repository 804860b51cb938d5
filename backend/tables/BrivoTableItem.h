#pragma once
// Rows of a server table and the root object of a table file.
//
// A table file is gzip-compressed JSON: {"list": [row, row, ...]}, each row an object with "id"
// and the row type's own keys (named as the row's members).
//
// A row type derives from BrivoTableItem. A list-wrapper type W names how a file becomes rows:
// - Most tables use the JSON object mapper (BrivoTableJson.h): W derives from
//   BrivoTableItemsListWrapper<T> and the row type has a from_json(const nlohmann::ordered_json&,
//   T&) found by argument-dependent lookup (it calls ReadTableItemId for "id", then reads its own
//   keys). A row's header declares its from_json only (this header brings the library's forward
//   declarations); the definition lives in its .cpp, and the file that loads such a table includes
//   BrivoTableJson.h, so the JSON library stays out of the headers that many files include.
//   Mapper rules: keys match member names exactly, a missing key leaves the member at its
//   default, extra keys are ignored, a value of the wrong JSON type is an error.
// - A table with a hand-written reader gives W a static
//   `std::shared_ptr<W> FromTableData(const BrivoObjectPtr& data)` (data parsed by the record's own
//   JSON reader; none for the text "null") and a `static constexpr const char* TYPE_NAME`.
//
// Rows are shared, immutable once a load has published them.

#include "backend/record/BrivoObject.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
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

// The integer at `key` of a row object; nothing when the key is absent. A value that is not an
// integer in the 32-bit range is an error.
std::optional<std::int32_t> ReadTableInt32(const nlohmann::ordered_json& row, const char* key);

// Reads "id" when present (as ReadTableInt32); a row that is no object is an error.
void ReadTableItemId(const nlohmann::ordered_json& json, BrivoTableItem& item);
void from_json(const nlohmann::ordered_json& json, BrivoTableItem& item);

}  // namespace Corvel::Brivo
