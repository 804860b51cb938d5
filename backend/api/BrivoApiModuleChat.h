#pragma once
// BrivoApiModuleChat: a chat channel: its recent lines, joining and leaving it, saying a line,
// muting a user, and the lines that arrive ("chat.msg" raises Msg).
//
// Every operation returns true when the request was handed to the request layer and false when
// no request could be made (then the callback is never called). Main thread only.

#include "backend/api/BrivoApiOperation.h"
#include "backend/api/BrivoApiPush.h"
#include "backend/api/ChatMessage.h"

#include <memory>
#include <string>

namespace Corvel::Brivo {

class BrivoCommunicator;

class BrivoApiModuleChat : public std::enable_shared_from_this<BrivoApiModuleChat> {
public:
    using LastRow = BrivoApiOperation<"chat.last", Fields<>, Reply<From::List<"list", ChatMessage>>>;
    using LeaveRow = BrivoApiOperation<"chat.leave", Fields<>, Reply<>>;
    using JoinRow = BrivoApiOperation<"chat.join", Fields<Field::Int<"channelID">>,
        Reply<From::Int<"muteTimeLeft">, From::Int<"channelID">, From::Bool<"isModerator">>>;
    using SayRow = BrivoApiOperation<"chat.say", Fields<Field::Text<"line">>, Reply<From::Int<"muteTimeLeft">>>;
    using MuteRow = BrivoApiOperation<"chat.mute",
        Fields<Field::Int<"userID">, Field::Int<"time">, Field::Text<"reason">>, Reply<>>;
    using MsgRow = BrivoApiPush<"chat.msg", Reply<From::Bool<"isSystem">, From::Int<"channelID">, From::Text<"info">,
                                                  From::Text<"line">, From::Int<"ts">>>;

    using LastCallback = LastRow::Callback;
    using LeaveCallback = LeaveRow::Callback;
    using JoinCallback = JoinRow::Callback;
    using SayCallback = SayRow::Callback;
    using MuteCallback = MuteRow::Callback;
    using MsgHandler = MsgRow::Handler;

    MsgHandler Msg;

    bool Last(LastCallback callback);
    bool Leave(LeaveCallback callback);
    bool Join(std::int32_t channelID, JoinCallback callback);
    bool Say(const BrivoApiText& line, SayCallback callback);
    bool Mute(std::int32_t userID, std::int32_t time, const BrivoApiText& reason, MuteCallback callback);

private:
    friend class BrivoApi;
    struct Private {};

public:
    explicit BrivoApiModuleChat(Private) {}

private:
    static std::shared_ptr<BrivoApiModuleChat> Create(const std::shared_ptr<BrivoCommunicator>& communicator);
    void OnMessageReceived(const std::string& message_type, const std::string& error_code, const BrivoObjectPtr& data,
                           int request_id);
};

}  // namespace Corvel::Brivo
