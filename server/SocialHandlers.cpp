/*
 * Answers the chat, clan, room, matchmaking and badge requests of connected clients. Answer takes
 * the mutex, finds the handler in Table and runs it; the reply holds a code and data for the
 * sender, and pushes for connections in its extra list. Channels, rooms, queues and clan listeners
 * are tied to a connection and end with ForgetConnection, while mutes, moderators, badges and clan
 * members are tied to a user and outlast it. Of this state the clans are handed to the core, by
 * CreateClan, and come back through LoadClans.
 */
#include "server/SocialHandlers.h"

#include "platform/runtime/EngineLog.h"

#include <algorithm>

namespace Corvel::Server {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The data defaults to an empty map, so an error reply without details still carries a map.
TypeReply Code(std::string errorCode, GameValue data = GameValue::Map()) {
    TypeReply reply;
    reply.errorCode = std::move(errorCode);
    reply.data = std::move(data);
    return reply;
}

TypeReply Ok(GameValue data = GameValue::Map()) { return Code("ok", std::move(data)); }

void KeepLast(std::deque<GameValue>& lines, GameValue line) {
    lines.push_back(std::move(line));
    while (lines.size() > SocialHandlers::LAST_LINES) lines.pop_front();
}

// The listed request fields that were given, for the reply.
GameValue Echo(const GameValue& from, std::initializer_list<const char*> keys) {
    // A key the request lacks stays out of the reply instead of appearing with an empty value.
    GameValue to = GameValue::Map();
    for (const char* key : keys) {
        if (const GameValue* v = from.Find(key)) to.Set(key, *v);
    }
    return to;
}

GameArray ToArray(const std::deque<GameValue>& lines) { return GameArray(lines.begin(), lines.end()); }

}  // namespace

// The mutex belongs to the caller and must outlive this object. It is recursive, so a thread that
// already holds it can call the methods here that lock it again.
SocialHandlers::SocialHandlers(GameServerCore& core, std::recursive_mutex& mutex) : core_(core), mutex_(mutex) {}

const std::map<std::string, SocialHandlers::Handler>& SocialHandlers::Table() {
    // Built on first use and not changed afterwards, so Handles reads it without the lock. A new
    // request type needs an entry here.
    static const std::map<std::string, Handler> table = {
        {"chat.join", &SocialHandlers::ChatJoin},
        {"chat.leave", &SocialHandlers::ChatLeave},
        {"chat.say", &SocialHandlers::ChatSay},
        {"chat.last", &SocialHandlers::ChatLast},
        {"chat.mute", &SocialHandlers::ChatMute},
        {"clan.login", &SocialHandlers::ClanLogin},
        {"clan.say", &SocialHandlers::ClanSay},
        {"clan.last", &SocialHandlers::ClanLast},
        {"clan.get", &SocialHandlers::ClanGet},
        {"clan.info", &SocialHandlers::ClanInfo},
        {"clan.search", &SocialHandlers::ClanSearch},
        {"room.join", &SocialHandlers::RoomJoin},
        {"room.leave", &SocialHandlers::RoomLeave},
        {"room.broadcast", &SocialHandlers::RoomInside},
        {"room.event", &SocialHandlers::RoomInside},
        {"matchmaking.add", &SocialHandlers::MatchmakingAdd},
        {"matchmaking.remove", &SocialHandlers::MatchmakingRemove},
        {"badge.get", &SocialHandlers::BadgeGet},
    };
    return table;
}

bool SocialHandlers::Handles(const std::string& type) { return Table().count(type) != 0; }

TypeReply SocialHandlers::Answer(const std::string& type, int connection, std::int64_t userId, const GameValue& data) {
    // Held for the whole handler. The handlers, and helpers such as ClanIdOf and MuteLeft, take no
    // lock themselves and count on a caller that has it.
    Lock lock(mutex_);
    auto it = Table().find(type);
    if (it == Table().end()) return Code(GameServerCore::UNKNOWN_REQUEST);
    return (this->*(it->second))(Request{connection, userId, data});
}

void SocialHandlers::PushTo(TypeReply& reply, const std::vector<int>& connections, const GameValue& message) {
    for (int connection : connections) reply.extra.push_back(CoreOutput::SendTo(connection, message));
}

std::string SocialHandlers::UserText(std::int64_t userId) const {
    // A user without an account still gives a text, with an empty name, so a member list keeps its
    // length.
    auto account = core_.FindAccount(userId);
    return GameValue::Map({{"id", userId}, {"name", account ? account->name : std::string()}}).Text();
}

std::string SocialHandlers::ClanText(std::int64_t clanId) const {
    // at() throws for an unknown clan, so callers pass an id they have just found in clans_.
    return GameValue::Map({{"id", clanId}, {"name", clans_.at(clanId).name}}).Text();
}

// ---------------------------------------------------------------- chat

std::int64_t SocialHandlers::MuteLeft(std::int64_t userId) const {
    auto it = mutedUntil_.find(userId);
    // The clamp turns an end that has passed into 0. Muted until 1060, a user has 40 seconds left
    // at 1020 and 0 at 1100.
    return it == mutedUntil_.end() ? 0 : std::max<std::int64_t>(0, it->second - core_.NowSeconds());
}

TypeReply SocialHandlers::ChatJoin(const Request& request) {
    std::int64_t channel = request.data.IntAt("channelID");
    // A connection is in one channel at a time: joining another replaces the first without a
    // leave. A muted user may join and is told the time left.
    channelOf_[request.connection] = channel;
    return Ok(GameValue::Map({{"muteTimeLeft", MuteLeft(request.userId)},
                              {"channelID", channel},
                              {"isModerator", moderators_.count(request.userId) != 0}}));
}

TypeReply SocialHandlers::ChatLeave(const Request& request) {
    return channelOf_.erase(request.connection) ? Ok() : Code(NOT_IN_CHANNEL);
}

TypeReply SocialHandlers::ChatSay(const Request& request) {
    auto in = channelOf_.find(request.connection);
    if (in == channelOf_.end()) return Code(NOT_IN_CHANNEL);
    const GameValue* line = request.data.Find("line");
    if (!line || !line->IsString()) return Code(GameServerCore::INVALID_DATA);
    // MuteLeft gives 0 to a user who may speak, which skips the reply. This comes after the check
    // of the line, so a muted user's malformed line gets INVALID_DATA.
    if (std::int64_t left = MuteLeft(request.userId)) return Code(MUTED, GameValue::Map({{"muteTimeLeft", left}}));

    const std::int64_t channel = in->second;
    GameValue said = GameValue::Map({{"isSystem", false},
                                     {"channelID", channel},
                                     {"info", core_.Profile(request.userId)},
                                     {"line", *line},
                                     {"ts", core_.NowSeconds()}});
    KeepLast(chatLines_[channel], said);
    TypeReply reply = Ok(GameValue::Map({{"muteTimeLeft", 0}}));
    std::vector<int> listeners;
    // The speaker's own connection is in channelOf_ too, so it gets the push besides the reply.
    for (const auto& [connection, at] : channelOf_) {
        if (at == channel) listeners.push_back(connection);
    }
    PushTo(reply, listeners, core_.MakePush("chat.msg", said));
    return reply;
}

TypeReply SocialHandlers::ChatLast(const Request& request) {
    auto in = channelOf_.find(request.connection);
    if (in == channelOf_.end()) return Code(NOT_IN_CHANNEL);
    // A channel where nobody has spoken gets an empty history here, so the answer is an empty list
    // and not an error.
    return Ok(GameValue::Map({{"list", ToArray(chatLines_[in->second])}}));
}

TypeReply SocialHandlers::ChatMute(const Request& request) {
    if (!moderators_.count(request.userId)) return Code(NOT_MODERATOR);
    std::int64_t target = request.data.IntAt("userID");
    // The fallback of -1 makes a request without a time fail the check below. A time of 0 passes
    // and ends a mute, since the end is then the present second.
    std::int64_t seconds = request.data.IntAt("time", -1);
    if (!core_.FindAccount(target)) return Code("noSuchUser");
    if (seconds < 0) return Code(GameServerCore::INVALID_DATA);
    // Replaces the old end, so a new mute can shorten an earlier one as well as extend it.
    mutedUntil_[target] = core_.NowSeconds() + seconds;
    return Ok();
}

void SocialHandlers::SetChatModerator(std::int64_t userId, bool moderator) {
    Lock lock(mutex_);
    if (moderator) {
        moderators_.insert(userId);
    } else {
        moderators_.erase(userId);
    }
}

// ---------------------------------------------------------------- clans

std::int64_t SocialHandlers::ClanIdOf(std::int64_t userId) const {
    // Searches the member lists, so there is no second index to keep in step with them. Callers
    // test the result as false when it is 0, for no clan.
    for (const auto& [id, clan] : clans_) {
        if (std::find(clan.members.begin(), clan.members.end(), userId) != clan.members.end()) return id;
    }
    return 0;
}

std::int64_t SocialHandlers::CreateClan(std::string name, const std::vector<std::int64_t>& members) {
    Lock lock(mutex_);
    // Taking the members out of their former clans keeps a user in one clan at a time, which
    // ClanIdOf relies on as it stops at the first match. A clan emptied this way stays.
    for (auto& [id, clan] : clans_) {
        std::erase_if(clan.members, [&](std::int64_t m) {
            return std::find(members.begin(), members.end(), m) != members.end();
        });
    }
    const std::int64_t id = nextClanId_++;
    clans_[id] = Clan{std::move(name), members, {}};
    // Passes on rows for all clans, not just the new one, because the loop above may have changed
    // the other member lists.
    std::vector<StoredClan> rows;
    for (const auto& [clanId, clan] : clans_) rows.push_back(ClanRow(clanId));
    core_.KeepClans(std::move(rows));
    return id;
}

StoredClan SocialHandlers::ClanRow(std::int64_t clanId) const {
    const Clan& clan = clans_.at(clanId);
    // The chat lines are not part of the row, so a clan read back by LoadClans starts with an
    // empty history.
    GameArray members(clan.members.begin(), clan.members.end());
    return StoredClan{clanId, GameValue::Map({{"name", clan.name}, {"members", std::move(members)}}).Encode()};
}

void SocialHandlers::LoadClans(const std::vector<StoredClan>& rows) {
    Lock lock(mutex_);
    clans_.clear();
    for (const auto& row : rows) {
        // The try stands inside the loop, so a row that does not decode costs that clan alone and
        // the rest still load.
        try {
            const GameValue record = GameValue::Decode(row.record);
            Clan clan{record.StringAt("name"), {}, {}};
            // A record without a member array gives a clan with no members, and an entry that is
            // no integer is skipped.
            if (const GameArray* members = record.Find("members") ? record.Find("members")->AsArray() : nullptr) {
                for (const auto& member : *members) {
                    if (auto id = member.AsInt()) clan.members.push_back(*id);
                }
            }
            clans_[row.id] = std::move(clan);
            // Keeps new ids above the loaded ones: after a row with id 7 the next clan gets at
            // least 8. The max makes the order of the rows irrelevant.
            nextClanId_ = std::max(nextClanId_, row.id + 1);
        } catch (const std::exception& e) {
            EngineLog::Error("[SocialHandlers] the stored clan " + std::to_string(row.id) +
                             " does not decode and is left out: " + e.what());
        }
    }
}

TypeReply SocialHandlers::ClanLogin(const Request& request) {
    if (!ClanIdOf(request.userId)) return Code(NOT_IN_CLAN);
    // Remembers the connection but not the clan; ClanSay works out who hears a line at the time it
    // is said.
    clanListeners_.insert(request.connection);
    return Ok();
}

TypeReply SocialHandlers::ClanSay(const Request& request) {
    const std::int64_t id = ClanIdOf(request.userId);
    if (!id) return Code(NOT_IN_CLAN);
    // ClanIdOf has just found this id in clans_, so the lookup does not create a clan.
    Clan* clan = &clans_[id];
    const GameValue* line = request.data.Find("line");
    if (!line || !line->IsString()) return Code(GameServerCore::INVALID_DATA);
    GameValue said = GameValue::Map({{"userID", request.userId},
                                     {"info", core_.Profile(request.userId)},
                                     {"line", *line},
                                     {"ts", core_.NowSeconds()},
                                     {"isSystem", false}});
    KeepLast(clan->lines, said);
    TypeReply reply = Ok();
    std::vector<int> listeners;
    for (int connection : clanListeners_) {
        // Goes by the user logged in on the connection now, so a listener who has changed clans
        // hears the new one. Speaking needs no clan.login, but without it the speaker's connection
        // gets the reply and no push.
        const std::int64_t user = core_.LoggedInUser(connection);
        if (std::find(clan->members.begin(), clan->members.end(), user) != clan->members.end()) {
            listeners.push_back(connection);
        }
    }
    PushTo(reply, listeners, core_.MakePush("clan.msg", said));
    return reply;
}

TypeReply SocialHandlers::ClanLast(const Request& request) {
    const std::int64_t id = ClanIdOf(request.userId);
    if (!id) return Code(NOT_IN_CLAN);
    Clan* clan = &clans_[id];
    return Ok(GameValue::Map({{"list", ToArray(clan->lines)}}));
}

TypeReply SocialHandlers::ClanGet(const Request& request) {
    const std::int64_t id = ClanIdOf(request.userId);
    if (!id) return Code(NOT_IN_CLAN);
    Clan* clan = &clans_[id];
    GameArray members;
    for (std::int64_t member : clan->members) members.emplace_back(UserText(member));
    // The clan is a map under "data" here and the members are under "info". ClanInfo instead puts
    // the clan, as text, under "info" and the members under "userInfos".
    return Ok(GameValue::Map({{"data", GameValue::Map({{"id", id}, {"name", clan->name}})}, {"info", members}}));
}

TypeReply SocialHandlers::ClanInfo(const Request& request) {
    const std::int64_t id = request.data.IntAt("id");
    auto it = clans_.find(id);
    if (it == clans_.end()) return Code(NO_SUCH_CLAN);
    GameArray members;
    for (std::int64_t member : it->second.members) members.emplace_back(UserText(member));
    return Ok(GameValue::Map({{"info", ClanText(id)}, {"userInfos", members}}));
}

TypeReply SocialHandlers::ClanSearch(const Request& request) {
    const GameValue* fields = request.data.Find("fields");
    if (!fields || !fields->IsArray()) return Code(GameServerCore::INVALID_DATA);
    // The fields are all checked before a clan is compared, so a bad one is refused even when
    // there are no clans. The matching below can then take a name operator other than "=" to be
    // "contains".
    for (const GameValue& field : *fields->AsArray()) {
        const std::string name = field.StringAt("name");
        const std::string oper = field.StringAt("oper");
        const bool known = (name == "id" && oper == "=") || (name == "name" && (oper == "=" || oper == "contains"));
        if (!field.IsMap() || !known) return Code(GameServerCore::INVALID_DATA);
    }
    GameArray results;
    for (const auto& [id, clan] : clans_) {
        // A clan has to meet all the fields, and an empty list matches every clan. Asked for id 3
        // and a name containing "ear", clan 3 matches as "Bears" but not as "Wolves".
        const bool matches = std::all_of(fields->AsArray()->begin(), fields->AsArray()->end(), [&](const GameValue& f) {
            const GameValue* value = f.Find("value");
            // A missing value, or one that is no integer, makes the field match nothing rather
            // than fail the request.
            if (f.StringAt("name") == "id") return value && value->AsInt() == id;
            if (!value || !value->IsString()) return false;
            const std::string wanted = *value->AsString();
            return f.StringAt("oper") == "=" ? clan.name == wanted : clan.name.find(wanted) != std::string::npos;
        });
        if (matches) results.emplace_back(ClanText(id));
    }
    return Ok(GameValue::Map({{"results", results}}));
}

// ---------------------------------------------------------------- rooms

bool SocialHandlers::InRoom(int connection) const {
    Lock lock(mutex_);
    return roomOf_.count(connection) != 0;
}

void SocialHandlers::ForgetRoom(int connection) {
    Lock lock(mutex_);
    roomOf_.erase(connection);
}

std::vector<CoreOutput> SocialHandlers::ForgetConnection(int connection, std::int64_t userId) {
    Lock lock(mutex_);
    // Once the connection is out of the channel, the listeners and the queues, no later chat line
    // or match is addressed to it.
    channelOf_.erase(connection);
    clanListeners_.erase(connection);
    for (auto& [type, queue] : queues_) {
        std::erase_if(queue, [&](const auto& entry) { return entry.first == connection; });
    }
    // Leaving by going away is leaving: the others in the room hear of it.
    const GameValue none = GameValue::Map();
    // A connection that was in no room gives an empty list here.
    TypeReply left = RoomLeave(Request{connection, userId, none});
    return std::move(left.extra);
}

TypeReply SocialHandlers::RoomJoin(const Request& request) {
    // Unlike a chat channel, a room has to be left before another can be joined.
    if (roomOf_.count(request.connection)) return Code(ALREADY_IN_ROOM);
    roomOf_[request.connection] = Room{request.data.StringAt("typeID"), request.data.IntAt("roomID")};
    return Ok(Echo(request.data, {"typeID", "roomID"}));
}

TypeReply SocialHandlers::RoomLeave(const Request& request) {
    TypeReply reply;
    reply.answer = false;  // never answered
    auto it = roomOf_.find(request.connection);
    if (it == roomOf_.end()) return reply;
    // Copied because the erase ends the iterator's life. Erasing before the search keeps the
    // leaver out of the list of those who are told.
    const Room room = it->second;
    roomOf_.erase(it);
    std::vector<int> others;
    for (const auto& [connection, in] : roomOf_) {
        if (in == room) others.push_back(connection);
    }
    PushTo(reply, others, core_.MakePush("room.left", GameValue::Map({{"userID", request.userId}})));
    return reply;
}

TypeReply SocialHandlers::RoomInside(const Request& request) {
    if (!roomOf_.count(request.connection)) return Code(GameServerCore::NOT_IN_ROOM);
    return Ok(Echo(request.data, {"msg", "actionID"}));
}

// ---------------------------------------------------------------- matchmaking

void SocialHandlers::SetMatchSize(std::size_t players) {
    Lock lock(mutex_);
    // With a size of 0 no queue would count as too short, and each add would start a match without
    // players.
    matchSize_ = std::max<std::size_t>(1, players);
}

TypeReply SocialHandlers::MatchmakingAdd(const Request& request) {
    const GameValue* typeId = request.data.Find("typeID");
    if (!typeId || !typeId->IsString()) return Code(GameServerCore::INVALID_DATA);
    if (roomOf_.count(request.connection)) return Code(ALREADY_IN_ROOM);
    // Looks through the queues of all types, so a connection waits in one queue at a time,
    // whatever type it asks for next.
    for (const auto& [type, queue] : queues_) {
        for (const auto& [connection, user] : queue) {
            if (connection == request.connection) return Code(ALREADY_QUEUED);
        }
    }
    auto& queue = queues_[*typeId->AsString()];
    queue.emplace_back(request.connection, request.userId);
    TypeReply reply = Ok();
    if (queue.size() < matchSize_) return reply;

    // The first in line are taken, and those behind them keep waiting. With a size of 2 the first
    // add just gets "ok"; the second also sends the start push to both connections and empties the
    // queue.
    const std::vector<std::pair<int, std::int64_t>> matched(queue.begin(), queue.begin() + matchSize_);
    queue.erase(queue.begin(), queue.begin() + matchSize_);
    GameArray users;
    std::vector<int> connections;
    for (const auto& [connection, user] : matched) {
        auto account = core_.FindAccount(user);
        users.push_back(GameValue::Map({{"id", user}, {"name", account ? account->name : std::string()}}));
        connections.push_back(connection);
    }
    // The match hands out a room id but puts nobody in roomOf_; a connection counts as inside
    // after its own room.join.
    const GameValue start = GameValue::Map({{"roomID", nextRoomId_++}, {"users", users}});
    PushTo(reply, connections, core_.MakePush("matchmaking.start", start));
    return reply;
}

TypeReply SocialHandlers::MatchmakingRemove(const Request& request) {
    bool removed = false;
    for (auto& [type, queue] : queues_) {
        // The erase stands on the right of |=, so it runs for all the queues even after one has
        // given a hit.
        removed |= std::erase_if(queue, [&](const auto& entry) { return entry.first == request.connection; }) > 0;
    }
    return removed ? Ok() : Code(NOT_QUEUED);
}

// ---------------------------------------------------------------- badges

void SocialHandlers::SetBadges(std::int64_t userId, GameArray badges) {
    Lock lock(mutex_);
    badges_[userId] = std::move(badges);
}

TypeReply SocialHandlers::BadgeGet(const Request& request) {
    // A user without badges gets an empty list, as the lookup creates the entry.
    return Ok(GameValue::Map({{"list", badges_[request.userId]}}));
}

}  // namespace Corvel::Server
