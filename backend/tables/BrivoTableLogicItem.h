#pragma once
// Rows of the logic table: one row per logic tree of the server, each with its chain of nodes and
// every node's requirements, variables, checks and results, plus the typed forms of a node's
// variables and checks that the logic manager keeps with the server's values.
//
// File: {"list": [tree, ...]}; tree {"id", "name", "stringID", "entryNodeID", "parentID", "tags":
// [text], "nodes": [node]}; node {"id", "name", "stringID", "note", "hasConfirm", "canClientFail",
// "sendProgress", "requires", "vars", "checks", "results"}, the last four arrays of records with the
// keys of the raw entry classes. Every key is the field's own name. Fields convert as
// TableDataReader says; a missing key leaves the default (0, false, none), every list is there
// (empty) after reading. An element of these arrays that is not a record, or a value that does
// not convert, makes the whole file unreadable.
//
// Only the id, tags and nodes of a tree and the id, vars and checks of a node mean something to
// the library; the rest is carried for the game.

#include "backend/record/BrivoObject.h"
#include "backend/tables/BrivoTableItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Brivo {

struct BrivoTableLogicRawNodeRequire {
    std::optional<std::string> type;
    std::optional<std::string> name;
    std::int32_t itemID = 0;
    std::optional<std::string> operator_;  // "operator"
    std::int32_t value = 0;
};

struct BrivoTableLogicRawNodeVar {
    std::optional<std::string> type;
    std::optional<std::string> name;
    std::optional<std::string> operator_;  // "operator"
    std::int32_t value = 0;
    float condValue = 0;
};

struct BrivoTableLogicRawNodeCheck {
    std::optional<std::string> type;
    std::optional<std::string> name;
    std::optional<std::string> operator_;  // "operator"
    std::int32_t value = 0;
};

struct BrivoTableLogicRawNodeResult {
    std::optional<std::string> type;
    std::optional<std::string> name;
    std::optional<std::string> stringID;
    std::int32_t value = 0;
    std::int32_t itemID = 0;
    std::int32_t amount = 0;
    std::optional<std::string> custom;
    std::int32_t nodeID = 0;
    bool onFail = false;
};

// A node variable or check in its typed form; the class (and `type`) tells its kind.
class BrivoTableLogicNodeVar {
public:
    virtual ~BrivoTableLogicNodeVar() = default;
    std::optional<std::string> type;
    std::optional<std::string> name;

    // "attr", "client", "counter", "condCounter" (exact case); none for other types, a none type
    // or no entry.
    static std::shared_ptr<BrivoTableLogicNodeVar> From(const BrivoTableLogicRawNodeVar* raw);
    // "relative", "timer", "timeout", "paymentItemStringID" (exact case); none otherwise. Timers
    // carry no name.
    static std::shared_ptr<BrivoTableLogicNodeVar> From(const BrivoTableLogicRawNodeCheck* raw);
};

class BrivoTableLogicNodeVarAttr : public BrivoTableLogicNodeVar {};
class BrivoTableLogicNodeVarClient : public BrivoTableLogicNodeVar {
public:
    std::int32_t value = 0;
};
class BrivoTableLogicNodeVarCounter : public BrivoTableLogicNodeVar {};
class BrivoTableLogicNodeVarCondCounter : public BrivoTableLogicNodeVar {
public:
    std::optional<std::string> operator_;
    float condValue = 0;
};
class BrivoTableLogicNodeVarCheckRelative : public BrivoTableLogicNodeVar {
public:
    std::optional<std::string> operator_;
    std::int32_t value = 0;
};
class BrivoTableLogicNodeVarTimer : public BrivoTableLogicNodeVar {
public:
    std::int32_t value = 0;  // seconds
};
class BrivoTableLogicNodeVarTimeout : public BrivoTableLogicNodeVarTimer {};
class BrivoTableLogicNodeVarPaymentItemStringID : public BrivoTableLogicNodeVar {};

struct BrivoTableLogicNode {
    std::int32_t id = 0;
    std::optional<std::string> name;
    std::optional<std::string> stringID;
    std::optional<std::string> note;
    bool hasConfirm = false;
    bool canClientFail = false;
    bool sendProgress = false;
    std::vector<BrivoTableLogicRawNodeRequire> requires_;  // "requires"
    std::vector<BrivoTableLogicRawNodeVar> vars;
    std::vector<BrivoTableLogicRawNodeCheck> checks;
    std::vector<BrivoTableLogicRawNodeResult> results;
};

class BrivoTableLogicItem : public BrivoTableItem {
public:
    std::optional<std::string> name;
    std::optional<std::string> stringID;
    std::vector<std::string> tags;
    std::int32_t entryNodeID = 0;
    std::int32_t parentID = 0;
    std::vector<std::shared_ptr<BrivoTableLogicNode>> nodes;
};

class BrivoTableLogicItemsWrapper : public BrivoTableItemsListWrapper<BrivoTableLogicItem> {
public:
    static constexpr const char* TYPE_NAME = "BrivoTableLogicItemsWrapper";

    // None when there is no record, no "list" or a "list" that is no array; throws on a fault
    // of the file (see the file comment).
    static std::shared_ptr<BrivoTableLogicItemsWrapper> FromTableData(const BrivoObjectPtr& table_data);
};

}  // namespace Corvel::Brivo
