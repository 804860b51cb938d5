#pragma once
// The JSON object mapper of the server tables: a table file read into a list wrapper derived
// from BrivoTableItemsListWrapper<T>, each row through its own from_json (see BrivoTableItem.h).
// Included by the files that load such tables, not by headers.

#include "backend/tables/BrivoTable.h"
#include "backend/tables/BrivoTableItem.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>

namespace Corvel::Brivo {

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


template <class W>
std::shared_ptr<W> ReadMappedTableWrapper(const std::string& text) {
    auto json = nlohmann::ordered_json::parse(text);
    if (json.is_null()) return nullptr;
    auto wrapper = std::make_shared<W>();
    json.get_to(*wrapper);
    return wrapper;
}

}  // namespace Corvel::Brivo
