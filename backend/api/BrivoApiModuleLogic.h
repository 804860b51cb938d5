#pragma once
// BrivoApiModuleLogic: the server's logic trees: the player's active node of every tree, a logic
// variable's increment, failing or confirming a tree's node, and the pushes that a node was left
// ("logic.exitNode" raises ExitNode with the results as plain records), that a variable progressed
// ("logic.progress" raises Progress) and that a node is ready to be left ("logic.exitReady"
// raises ExitReady). IncVar's callback takes the variable's name first and the error code second.
//
// Every operation returns true when the request was handed to the request layer and false when
// no request could be made (then the callback is never called). Main thread only.

#include "backend/api/BrivoApiOperation.h"
#include "backend/api/BrivoApiPush.h"
#include "backend/api/UserLogicTree.h"

#include <memory>
#include <string>

namespace Corvel::Brivo {

class BrivoCommunicator;

class BrivoApiModuleLogic : public std::enable_shared_from_this<BrivoApiModuleLogic> {
public:
    using GetRow = BrivoApiOperation<"logic.get", Fields<Field::Bool<"noDump">>,
                                     Reply<From::List<"logic", UserLogicTree>>>;
    using IncVarRow = BrivoApiOperation<"logic.incVar",
        Fields<Field::Text<"name">, Field::IntWhenSet<"treeID">, Field::IntWhenSet<"amount">>,
        Reply<From::Text<"name">>, CallbackShape::ErrorSecond>;
    using FailRow = BrivoApiOperation<"logic.fail", Fields<Field::Int<"treeID">>, Reply<>>;
    using ConfirmRow = BrivoApiOperation<"logic.confirm", Fields<Field::Int<"treeID">>, Reply<>>;
    using ExitNodeRow = BrivoApiPush<"logic.exitNode",
        Reply<From::Int<"id">, From::Int<"treeID">, From::Text<"name">, From::Objects<"results">>,
        CallbackShape::NoErrorCode>;
    using ProgressRow = BrivoApiPush<"logic.progress",
        Reply<From::Int<"id">, From::Int<"treeID">, From::Int<"oldValue">, From::Int<"value">, From::Int<"maxValue">>,
        CallbackShape::NoErrorCode>;
    using ExitReadyRow =
        BrivoApiPush<"logic.exitReady", Reply<From::Int<"id">, From::Int<"treeID">>, CallbackShape::NoErrorCode>;

    using GetCallback = GetRow::Callback;
    using IncVarCallback = IncVarRow::Callback;
    using FailCallback = FailRow::Callback;
    using ConfirmCallback = ConfirmRow::Callback;
    using ExitNodeHandler = ExitNodeRow::Handler;
    using ProgressHandler = ProgressRow::Handler;
    using ExitReadyHandler = ExitReadyRow::Handler;

    ExitNodeHandler ExitNode;
    ProgressHandler Progress;
    ExitReadyHandler ExitReady;

    bool Get(bool noDump, GetCallback callback);
    bool IncVar(const BrivoApiText& name, std::int32_t treeID, std::int32_t amount, IncVarCallback callback);
    bool Fail(std::int32_t treeID, FailCallback callback);
    bool Confirm(std::int32_t treeID, ConfirmCallback callback);

private:
    friend class BrivoApi;
    struct Private {};

public:
    explicit BrivoApiModuleLogic(Private) {}

private:
    static std::shared_ptr<BrivoApiModuleLogic> Create(const std::shared_ptr<BrivoCommunicator>& communicator);
    void OnMessageReceived(const std::string& message_type, const std::string& error_code, const BrivoObjectPtr& data,
                           int request_id);
};

}  // namespace Corvel::Brivo
