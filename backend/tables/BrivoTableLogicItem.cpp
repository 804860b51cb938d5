/*
 * Reads logic trees from a parsed table record and turns raw vars and checks into typed objects.
 * Reading goes down from FromTableData through the tree Fill and the node Fill to one Fill per
 * entry kind, which only copies fields. Choosing a concrete class by the "type" text is a separate
 * step, the two From overloads, which nothing in the reading path calls.
 */
#include "backend/tables/BrivoTableLogicItem.h"

#include "backend/tables/TableDataReader.h"

namespace Corvel::Brivo {

namespace {

using namespace TableDataReader;

void Fill(const BrivoObject& d, BrivoTableLogicRawNodeRequire& e) {
    Read(d, "type", e.type);
    Read(d, "name", e.name);
    Read(d, "itemID", e.itemID);
    Read(d, "operator", e.operator_);
    Read(d, "value", e.value);
}

void Fill(const BrivoObject& d, BrivoTableLogicRawNodeVar& e) {
    Read(d, "type", e.type);
    Read(d, "name", e.name);
    Read(d, "operator", e.operator_);
    Read(d, "value", e.value);
    Read(d, "condValue", e.condValue);
}

void Fill(const BrivoObject& d, BrivoTableLogicRawNodeCheck& e) {
    Read(d, "type", e.type);
    Read(d, "name", e.name);
    Read(d, "operator", e.operator_);
    Read(d, "value", e.value);
}

void Fill(const BrivoObject& d, BrivoTableLogicRawNodeResult& e) {
    Read(d, "type", e.type);
    Read(d, "name", e.name);
    Read(d, "stringID", e.stringID);
    Read(d, "value", e.value);
    Read(d, "itemID", e.itemID);
    Read(d, "amount", e.amount);
    Read(d, "custom", e.custom);
    Read(d, "nodeID", e.nodeID);
    Read(d, "onFail", e.onFail);
}

// The Fill overload is picked by the element type of the list, so a new entry kind needs its own
// Fill declared above this template. Entries keep file order.
template <class Entry>
void FillList(const BrivoObject& d, std::string_view key, std::vector<Entry>& list) {
    ForEachRecord(d, key, [&](const BrivoObject& element) { Fill(element, list.emplace_back()); });
}

void Fill(const BrivoObject& d, BrivoTableLogicNode& node) {
    Read(d, "id", node.id);
    Read(d, "name", node.name);
    Read(d, "stringID", node.stringID);
    Read(d, "note", node.note);
    Read(d, "hasConfirm", node.hasConfirm);
    Read(d, "canClientFail", node.canClientFail);
    Read(d, "sendProgress", node.sendProgress);
    // The members requires_ and operator_ carry an underscore because the bare words are C++
    // keywords; the keys in the file have none.
    FillList(d, "requires", node.requires_);
    FillList(d, "vars", node.vars);
    FillList(d, "checks", node.checks);
    FillList(d, "results", node.results);
}

void Fill(const BrivoObject& d, BrivoTableLogicItem& tree) {
    Read(d, "id", tree.id);
    Read(d, "name", tree.name);
    Read(d, "stringID", tree.stringID);
    Read(d, "entryNodeID", tree.entryNodeID);
    Read(d, "parentID", tree.parentID);
    // Empty tags are dropped, so a position in tree.tags need not match the position in the file:
    // "a", "", "b" gives two tags, with "b" at index 1.
    ForEachValue(d, "tags", [&](const BrivoValue& tag) {
        std::string text = ToText(tag, "tags");
        if (!text.empty()) tree.tags.push_back(std::move(text));
    });
    ForEachRecord(d, "nodes", [&](const BrivoObject& element) {
        auto node = std::make_shared<BrivoTableLogicNode>();
        tree.nodes.push_back(node);
        Fill(element, *node);
    });
}

// Makes a T but returns it as the base type, so that different T can share one return type;
// callers cast back to reach the extra members. With withName false the name keeps its default.
template <class T, class Raw>
std::shared_ptr<BrivoTableLogicNodeVar> Typed(const Raw& raw, bool withName) {
    auto typed = std::make_shared<T>();
    typed->type = raw.type;
    if (withName) typed->name = raw.name;
    return typed;
}

}  // namespace

// Gives null for a null pointer, an absent type or an unknown one, so callers must test the
// result. Types match exactly, including case. Only "client" carries the raw value over, and only
// "condCounter" the operator and condValue.
std::shared_ptr<BrivoTableLogicNodeVar> BrivoTableLogicNodeVar::From(const BrivoTableLogicRawNodeVar* raw) {
    if (!raw || !raw->type) return nullptr;
    const std::string& type = *raw->type;
    if (type == "attr") return Typed<BrivoTableLogicNodeVarAttr>(*raw, true);
    if (type == "counter") return Typed<BrivoTableLogicNodeVarCounter>(*raw, true);
    if (type == "client") {
        auto typed = Typed<BrivoTableLogicNodeVarClient>(*raw, true);
        static_cast<BrivoTableLogicNodeVarClient&>(*typed).value = raw->value;
        return typed;
    }
    if (type == "condCounter") {
        auto typed = Typed<BrivoTableLogicNodeVarCondCounter>(*raw, true);
        // The static_cast is unchecked and holds because Typed has just made an object of exactly
        // this class.
        auto& cond = static_cast<BrivoTableLogicNodeVarCondCounter&>(*typed);
        cond.operator_ = raw->operator_;
        cond.condValue = raw->condValue;
        return typed;
    }
    return nullptr;
}

// Follows the same null rules as the overload for vars, but knows a different set of types: "attr"
// gives null here, and "timer" gives null there.
std::shared_ptr<BrivoTableLogicNodeVar> BrivoTableLogicNodeVar::From(const BrivoTableLogicRawNodeCheck* raw) {
    if (!raw || !raw->type) return nullptr;
    const std::string& type = *raw->type;
    if (type == "relative") {
        auto typed = Typed<BrivoTableLogicNodeVarCheckRelative>(*raw, true);
        auto& relative = static_cast<BrivoTableLogicNodeVarCheckRelative&>(*typed);
        relative.operator_ = raw->operator_;
        relative.value = raw->value;
        return typed;
    }
    if (type == "timer" || type == "timeout") {
        // Timers and timeouts are made without their name, even when the raw check has one. Both
        // branches yield the same base pointer type, which the conditional expression needs.
        auto typed = type == "timer" ? Typed<BrivoTableLogicNodeVarTimer>(*raw, false)
                                     : Typed<BrivoTableLogicNodeVarTimeout>(*raw, false);
        // One cast serves both classes, so it depends on BrivoTableLogicNodeVarTimeout deriving
        // from BrivoTableLogicNodeVarTimer. The compiler would not report it if that relation were
        // removed.
        static_cast<BrivoTableLogicNodeVarTimer&>(*typed).value = raw->value;
        return typed;
    }
    if (type == "paymentItemStringID") return Typed<BrivoTableLogicNodeVarPaymentItemStringID>(*raw, true);
    return nullptr;
}

std::shared_ptr<BrivoTableLogicItemsWrapper> BrivoTableLogicItemsWrapper::FromTableData(const BrivoObjectPtr& table_data) {
    return ReadRows<BrivoTableLogicItemsWrapper>(table_data, [](const BrivoObject& element, BrivoTableLogicItem& row) { Fill(element, row); });
}

}  // namespace Corvel::Brivo
