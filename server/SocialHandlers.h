#pragma once
// The game server's social side: chat channels, clans, game rooms, the matchmaking queue and
// badges. GameServerCore hands it every request of a type it Handles (after the login check;
// "room.leave" before it, as that one is never answered) and calls it under the core's lock;
// the pushes an answer causes to the sender or to other connections come back in
// TypeReply::extra, after the reply.
//
// Chat: one channel per connection ("chat.join" leaves the previous one). A line said in a
// channel is pushed as "chat.msg" {"isSystem", "channelID", "info", "line", "ts"} to every
// connection in it, the sender's included, and kept for "chat.last" (the last LAST_LINES).
// "info" is the speaker's profile text. Moderators (SetChatModerator) may "chat.mute" a user for
// "time" seconds of the core's clock; a muted user's "chat.say" is refused with "muted" and the
// seconds left, and "chat.join" tells them too.
//
// Clans: CreateClan sets one up. "clan.say" of a member is pushed as "clan.msg" {"userID",
// "info", "line", "ts", "isSystem"} to every connection of the clan's members that sent
// "clan.login". "clan.get", "clan.info" and "clan.search" answer members and clans as texts
// holding the JSON form of {"id", "name"}; a search field {"name", "oper", "value"} matches the
// clan's "id" or "name" with the operator "=" or (names only) "contains".
//
// Rooms: a connection is in at most one room, named by ("typeID", "roomID"). "room.leave" pushes
// "room.left" {"userID"} to the connections still in that room.
//
// Matchmaking: "matchmaking.add" queues the connection for its "typeID"; once MatchSize of them
// wait, each of them is pushed "matchmaking.start" {"roomID": a new room number, "users": [{"id",
// "name"}...] in queue order}, and they may join that room.

#include "server/GameServerCore.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Corvel::Server {

class SocialHandlers {
public:
    static constexpr std::size_t LAST_LINES = 50;
    static constexpr std::int64_t FIRST_ROOM_ID = 100;
    // Error codes of these messages.
    static constexpr const char* NOT_IN_CHANNEL = "notInChannel";
    static constexpr const char* MUTED = "muted";
    static constexpr const char* NOT_MODERATOR = "notModerator";
    static constexpr const char* NOT_IN_CLAN = "notInClan";
    static constexpr const char* NO_SUCH_CLAN = "noSuchClan";
    static constexpr const char* ALREADY_IN_ROOM = "alreadyInRoom";
    static constexpr const char* ALREADY_QUEUED = "alreadyQueued";
    static constexpr const char* NOT_QUEUED = "notQueued";

    // `mutex` is the core's; every member takes it.
    SocialHandlers(GameServerCore& core, std::recursive_mutex& mutex);

    static bool Handles(const std::string& type);
    TypeReply Answer(const std::string& type, int connection, std::int64_t userId, const GameValue& data);

    // --- rooms (the core's InRoom and PushRoomDead) ---
    bool InRoom(int connection) const;
    // Takes the connection out of its room without telling anyone.
    void ForgetRoom(int connection);
    // Takes a connection that ended out of its chat channel, its clan's listeners, the
    // matchmaking queues and its room; returns the "room.left" pushes to the others there.
    std::vector<CoreOutput> ForgetConnection(int connection, std::int64_t userId);

    // --- settings ---
    void SetChatModerator(std::int64_t userId, bool moderator = true);
    // A clan of those members (a member of another clan moves); returns its id. Clans (their
    // names and members, not their lines) are kept in the core's state.
    std::int64_t CreateClan(std::string name, const std::vector<std::int64_t>& members);
    // The clans read back from the core's state (replacing every clan there was).
    void LoadClans(const std::vector<StoredClan>& rows);
    // The "list" "badge.get" answers the user: records {"id", "stringID", "level", "count", ...}.
    void SetBadges(std::int64_t userId, GameArray badges);
    // How many waiting players make a match (2 at first).
    void SetMatchSize(std::size_t players);

private:
    struct Clan {
        std::string name;
        std::vector<std::int64_t> members;
        std::deque<GameValue> lines;
    };
    struct Room {
        std::string typeId;
        std::int64_t roomId = 0;
        bool operator==(const Room&) const = default;
    };
    struct Request {
        int connection = 0;
        std::int64_t userId = 0;
        const GameValue& data;
    };
    using Handler = TypeReply (SocialHandlers::*)(const Request& request);
    static const std::map<std::string, Handler>& Table();

    TypeReply ChatJoin(const Request& request);
    TypeReply ChatLeave(const Request& request);
    TypeReply ChatSay(const Request& request);
    TypeReply ChatLast(const Request& request);
    TypeReply ChatMute(const Request& request);
    TypeReply ClanLogin(const Request& request);
    TypeReply ClanSay(const Request& request);
    TypeReply ClanLast(const Request& request);
    TypeReply ClanGet(const Request& request);
    TypeReply ClanInfo(const Request& request);
    TypeReply ClanSearch(const Request& request);
    TypeReply RoomJoin(const Request& request);
    TypeReply RoomLeave(const Request& request);
    TypeReply RoomInside(const Request& request);
    TypeReply MatchmakingAdd(const Request& request);
    TypeReply MatchmakingRemove(const Request& request);
    TypeReply BadgeGet(const Request& request);

    std::int64_t MuteLeft(std::int64_t userId) const;
    // The user's clan; 0 when none.
    std::int64_t ClanIdOf(std::int64_t userId) const;
    // {"id", "name"} as JSON text.
    std::string UserText(std::int64_t userId) const;
    std::string ClanText(std::int64_t clanId) const;
    StoredClan ClanRow(std::int64_t clanId) const;
    // Pushes `message` to every connection in the list.
    static void PushTo(TypeReply& reply, const std::vector<int>& connections, const GameValue& message);

    GameServerCore& core_;
    std::recursive_mutex& mutex_;
    std::map<int, std::int64_t> channelOf_;  // connection -> chat channel
    std::map<std::int64_t, std::deque<GameValue>> chatLines_;
    std::set<std::int64_t> moderators_;
    std::map<std::int64_t, std::int64_t> mutedUntil_;  // user -> seconds of the core's clock
    std::map<std::int64_t, Clan> clans_;
    std::int64_t nextClanId_ = 1;
    std::set<int> clanListeners_;  // connections that sent "clan.login"
    std::map<int, Room> roomOf_;
    std::int64_t nextRoomId_ = FIRST_ROOM_ID;
    std::map<std::string, std::vector<std::pair<int, std::int64_t>>> queues_;  // typeID -> (connection, user)
    std::size_t matchSize_ = 2;
    std::map<std::int64_t, GameArray> badges_;
};

}  // namespace Corvel::Server
