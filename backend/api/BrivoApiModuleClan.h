#pragma once
// BrivoApiModuleClan: the player's clan: clan login, its recent lines, saying a line, its data and
// members, another clan's data, the clan search, and the clan lines that arrive ("clan.msg"
// raises Msg). Members, clan infos and search results come as JSON texts of records.
//
// Every operation returns true when the request was handed to the request layer and false when
// no request could be made (then the callback is never called). Main thread only.

#include "backend/api/BrivoApiOperation.h"
#include "backend/api/BrivoApiPush.h"
#include "backend/api/ClanChatMessage.h"
#include "backend/api/ClanData.h"
#include "backend/api/ClanInfo.h"
#include "backend/api/ClanSearchField.h"
#include "backend/api/UserInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace Corvel::Brivo {

class BrivoCommunicator;

class BrivoApiModuleClan : public std::enable_shared_from_this<BrivoApiModuleClan> {
public:
    using LoginRow = BrivoApiOperation<"clan.login", Fields<>, Reply<>>;
    using LastRow = BrivoApiOperation<"clan.last", Fields<>, Reply<From::List<"list", ClanChatMessage>>>;
    using SayRow = BrivoApiOperation<"clan.say", Fields<Field::Text<"line">>, Reply<>>;
    using GetRow = BrivoApiOperation<"clan.get", Fields<>,
        Reply<From::Record<"data", ClanData>, From::JsonList<"info", UserInfo>>>;
    using InfoRow = BrivoApiOperation<"clan.info", Fields<Field::Int<"id">>,
        Reply<From::JsonRecord<"info", ClanInfo>, From::JsonList<"userInfos", UserInfo>>>;
    using SearchRow = BrivoApiOperation<"clan.search", Fields<Field::Records<"fields", ClanSearchField>>,
        Reply<From::JsonList<"results", ClanInfo>>>;
    using MsgRow = BrivoApiPush<"clan.msg",
        Reply<From::Bool<"isSystem">, From::Text<"info">, From::Text<"line">, From::Int<"ts">>>;

    using LoginCallback = LoginRow::Callback;
    using LastCallback = LastRow::Callback;
    using SayCallback = SayRow::Callback;
    using GetCallback = GetRow::Callback;
    using InfoCallback = InfoRow::Callback;
    using SearchCallback = SearchRow::Callback;
    using MsgHandler = MsgRow::Handler;

    MsgHandler Msg;

    bool Login(LoginCallback callback);
    bool Last(LastCallback callback);
    bool Say(const BrivoApiText& line, SayCallback callback);
    bool Get(GetCallback callback);
    bool Info(std::int32_t id, InfoCallback callback);
    bool Search(const std::vector<ClanSearchField>& fields, SearchCallback callback);

private:
    friend class BrivoApi;
    struct Private {};

public:
    explicit BrivoApiModuleClan(Private) {}

private:
    static std::shared_ptr<BrivoApiModuleClan> Create(const std::shared_ptr<BrivoCommunicator>& communicator);
    void OnMessageReceived(const std::string& message_type, const std::string& error_code, const BrivoObjectPtr& data,
                           int request_id);
};

}  // namespace Corvel::Brivo
