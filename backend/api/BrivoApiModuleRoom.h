#pragma once
// BrivoApiModuleRoom: a game room: joining and leaving it, a message to everyone in it, a room
// event, and the pushes that a user left ("room.left" raises Left) or that the room died
// ("room.dead" raises Dead, also without a data record). The request layer keeps the in-room
// state: other room requests wait for the join, and "room.leave" awaits no reply, so Leave's
// callback is never called.
//
// Every operation returns true when the request was handed to the request layer and false when
// no request could be made (then the callback is never called). Main thread only.

#include "backend/api/BrivoApiOperation.h"
#include "backend/api/BrivoApiPush.h"

#include <memory>
#include <string>

namespace Corvel::Brivo {

class BrivoCommunicator;

class BrivoApiModuleRoom : public std::enable_shared_from_this<BrivoApiModuleRoom> {
public:
    using JoinRow = BrivoApiOperation<"room.join", Fields<Field::Text<"typeID">, Field::Int<"roomID">>, Reply<>>;
    using LeaveRow = BrivoApiOperation<"room.leave", Fields<>, Reply<>, CallbackShape::Never>;
    using BroadcastRow = BrivoApiOperation<"room.broadcast", Fields<Field::Text<"msg">>, Reply<From::Text<"msg">>>;
    using EventRow = BrivoApiOperation<"room.event", Fields<Field::Text<"actionID">>, Reply<>>;
    using LeftRow = BrivoApiPush<"room.left", Reply<From::Int<"userID">>>;
    using DeadRow = BrivoApiPush<"room.dead", Reply<>>;

    using JoinCallback = JoinRow::Callback;
    using LeaveCallback = LeaveRow::Callback;
    using BroadcastCallback = BroadcastRow::Callback;
    using EventCallback = EventRow::Callback;
    using LeftHandler = LeftRow::Handler;
    using DeadHandler = DeadRow::Handler;

    LeftHandler Left;
    DeadHandler Dead;

    bool Join(const BrivoApiText& typeID, std::int32_t roomID, JoinCallback callback);
    bool Leave(LeaveCallback callback);
    bool Broadcast(const BrivoApiText& msg, BroadcastCallback callback);
    bool Event(const BrivoApiText& actionID, EventCallback callback);

private:
    friend class BrivoApi;
    struct Private {};

public:
    explicit BrivoApiModuleRoom(Private) {}

private:
    static std::shared_ptr<BrivoApiModuleRoom> Create(const std::shared_ptr<BrivoCommunicator>& communicator);
    void OnMessageReceived(const std::string& message_type, const std::string& error_code, const BrivoObjectPtr& data,
                           int request_id);
};

}  // namespace Corvel::Brivo
