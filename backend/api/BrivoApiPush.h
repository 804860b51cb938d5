#pragma once
// BrivoApiPush: one server push a game-API module turns into an event, written as a row.
//
//   using MsgRow = BrivoApiPush<"chat.msg", Reply<From::Bool<"isSystem">, From::Text<"line">>>;
//   using MsgHandler = MsgRow::Handler;    // Event<const std::string& errorCode, bool, std::string>
//   MsgHandler Msg;
//   void OnMessageReceived(type, code, data, id) { MsgRow::Handle(type, code, data, Msg); }
//
// The push is read like a reply of the same fields (BrivoApiOperation.h): its lists first, also
// while the event has no subscribers; without subscribers the reading stops there; otherwise the
// other fields are read and the event is raised once. A push that cannot be read throws
// BrivoApiReplyError before the event: the communicator's event dispatch logs it.

#include "backend/api/BrivoApiOperation.h"
#include "platform/runtime/Event.h"

#include <functional>
#include <string>

namespace Corvel::Brivo {

template <class Fn>
struct EventOfCallback;
template <class... A>
struct EventOfCallback<std::function<void(A...)>> {
    using Type = Event<A...>;
};

template <ApiText Type, class ReplyRow, class Shape = CallbackShape::ErrorFirst>
struct BrivoApiPush {
    using Callback = typename ReplyRow::template CallbackFor<Shape>;
    using Handler = typename EventOfCallback<Callback>::Type;

    static std::string MessageType() { return Type.Str(); }

    // Raises `event` from a push of this type; false (nothing read) for any other type.
    static bool Handle(const std::string& message_type, const std::string& code, const BrivoObjectPtr& data,
                       const Handler& event) {
        if (message_type != Type.View()) return false;
        Callback raise;
        if (!event.Empty()) raise = [&event](auto&&... values) { event.Raise(values...); };
        ReplyRow::template Deliver<Shape>(raise, code, data);
        return true;
    }
};

}  // namespace Corvel::Brivo
