#pragma once
// BrivoApiModuleMatchmaking: entering and leaving the matchmaking queue, and the push that a
// match started ("matchmaking.start" raises Start with the room and its users as plain records).
//
// Every operation returns true when the request was handed to the request layer and false when
// no request could be made (then the callback is never called). Main thread only.

#include "backend/api/BrivoApiOperation.h"
#include "backend/api/BrivoApiPush.h"

#include <memory>
#include <string>

namespace Corvel::Brivo {

class BrivoCommunicator;

class BrivoApiModuleMatchmaking : public std::enable_shared_from_this<BrivoApiModuleMatchmaking> {
public:
    using AddRow = BrivoApiOperation<"matchmaking.add", Fields<Field::Text<"typeID">>, Reply<>>;
    using RemoveRow = BrivoApiOperation<"matchmaking.remove", Fields<>, Reply<>>;
    using StartRow = BrivoApiPush<"matchmaking.start", Reply<From::Int<"roomID">, From::Objects<"users">>>;

    using AddCallback = AddRow::Callback;
    using RemoveCallback = RemoveRow::Callback;
    using StartHandler = StartRow::Handler;

    StartHandler Start;

    bool Add(const BrivoApiText& typeID, AddCallback callback);
    bool Remove(RemoveCallback callback);

private:
    friend class BrivoApi;
    struct Private {};

public:
    explicit BrivoApiModuleMatchmaking(Private) {}

private:
    static std::shared_ptr<BrivoApiModuleMatchmaking> Create(const std::shared_ptr<BrivoCommunicator>& communicator);
    void OnMessageReceived(const std::string& message_type, const std::string& error_code, const BrivoObjectPtr& data,
                           int request_id);
};

}  // namespace Corvel::Brivo
