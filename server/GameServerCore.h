#pragma once
// The game server's behaviour, without any transport: decoded envelopes in, envelopes to send
// out. A transport binding (WebSocketBinding, KcpBinding) decodes frames, calls Handle and sends
// what comes back, and tells ConnectionClosed when a connection ends; everything the server sends
// unasked (pushes, replies a request hook kept back and sends later, closes) goes through the sink
// the binding attached. Several bindings may
// serve one core: each numbers its connections above the base AttachTransport gave it, and the
// core hands an output to the binding whose range holds its connection.
//
// What outlives a request (accounts, attributes, game variables, scores, championship rounds,
// social logins) goes to the GameState set with SetState: the changes of one request are
// committed together before its reply leaves. When the commit fails, the reply carries
// STORE_FAILED and the core's working state is read back from the store, so that nothing that
// was answered "ok" is ever lost and nothing refused stays half done.
//
// Envelope: {"t": type, "id": request number, "data": record, "errorCode": code}. A reply carries
// the request's "t" and "id"; a push carries PushId() (0 by default: no request of a push type is
// ever pending, so it matches none).
//
// Threads: every member is safe from any thread. The sink is called without the core's lock
// held, on the thread that caused the output.

#include "server/GameState.h"
#include "server/GameValue.h"
#include "server/Rivals.h"
#include "server/SecretHash.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Corvel {
class Clock;
}

namespace Corvel::Server {

class SocialHandlers;

// One message as it arrived, decoded. Maps keep the key order of the wire.
struct ReceivedMessage {
    int connection = 0;
    std::chrono::steady_clock::time_point arrivedAt;
    GameValue message;        // nil when the bytes did not decode
    bool compressed = false;  // came as AA BB + raw deflate
    bool inBatch = false;     // came inside an AA BC batch frame
    std::string decodeError;  // empty when decoded

    std::string Type() const { return message.StringAt("t"); }
    std::int64_t Id() const { return message.IntAt("id"); }
    // "data" of the envelope; null when absent.
    const GameValue* Data() const { return message.Find("data"); }
    std::vector<std::string> DataKeys() const { return Data() ? Data()->Keys() : std::vector<std::string>{}; }
};

struct SentMessage {
    int connection = 0;  // 0: the transport's most recent connection
    std::chrono::steady_clock::time_point sentAt;
    GameValue message;
    bool push = false;  // not an answer to a request
};

// What a transport binding is asked to do.
struct CoreOutput {
    enum class Kind { Send, Close, Drop };
    Kind kind = Kind::Send;
    int connection = 0;  // 0: the transport's most recent connection
    GameValue message;   // Send
    std::uint16_t code = 1000;  // Close
    std::string reason;         // Close

    static CoreOutput SendTo(int connection, GameValue message) {
        return CoreOutput{Kind::Send, connection, std::move(message), 1000, {}};
    }
    static CoreOutput CloseOf(int connection, std::uint16_t code, std::string reason) {
        return CoreOutput{Kind::Close, connection, {}, code, std::move(reason)};
    }
    static CoreOutput DropOf(int connection) { return CoreOutput{Kind::Drop, connection, {}, 1000, {}}; }
};

// One request as a request hook sees it.
struct RequestView {
    int connection = 0;
    const std::string& type;
    const GameValue& id;    // 0 when the envelope had none
    const GameValue& data;  // always a map
};

// What handling a request gave: the reply (none for a request that is never answered) and what
// it caused besides (pushes to this or other connections, closes).
struct HandledRequest {
    std::optional<CoreOutput> reply;
    std::vector<CoreOutput> extra;
};

struct Account {
    std::int64_t id = 0;   // the user id ("id" of the login reply)
    std::string uid;       // device login issued by "auth.register"
    // The device password issued with it; empty for an account read back from the store, which
    // keeps only passwordHash.
    std::string password;
    SecretHash passwordHash;
    std::string name;
    GameMap attributes;    // in the order they were first set
};

struct ChampionshipBot {
    std::int64_t id = 0;
    std::int64_t points = 0;  // when a round starts
    std::string info;         // profile text sent in "infos"
    // When the round ends; below `points` (so by default) the bot keeps `points` all round.
    std::int64_t finishPoints = -1;

    // Its points `elapsed` seconds into a round of `length` seconds, growing evenly.
    std::int64_t PointsAt(std::int64_t elapsed, std::int64_t length) const;
};

// Rounds follow each other without end: a round runs `lengthSeconds`; its prizes are then due
// for `cooldownSeconds` (the players who took part see state 2 until they take theirs, the others
// 3), and the next round starts. A prize not taken then stays due in the next rounds until it is.
struct Championship {
    std::int64_t lengthSeconds = 7 * 24 * 3600;
    std::int64_t cooldownSeconds = 24 * 3600;
    std::vector<ChampionshipBot> bots;
    std::vector<std::int64_t> rewardsByPlace;  // coins for place 1, 2, ...; 0 beyond the list
};

struct ChampionshipRound {
    std::int64_t round = 0;    // 1 for the first; 0: none has started yet
    std::int64_t startTS = 0;  // seconds since the epoch
};

struct LeaderboardPeriod {
    std::int64_t period = 1;
    double timeLeftSeconds = 3600.5;
    std::int64_t startTS = 1700000000;
    std::int64_t endTS = 1700604800;
};

// What a handler added with SetTypeHandler answers.
struct TypeReply {
    std::string errorCode = "ok";
    GameValue data = GameValue::Map();
    bool answer = true;  // false: no reply at all
    std::vector<CoreOutput> extra;  // sent after the reply: pushes to this or other connections
};

class GameServerCore {
public:
    static constexpr const char* DEFAULT_CLIENT_KEY = "test-client-key";
    static constexpr std::int64_t FIRST_USER_ID = 1001;
    // Error codes of this server where the client leaves the choice to it.
    static constexpr const char* INVALID_CLIENT_KEY = "invalidClientKey";
    static constexpr const char* WRONG_PASSWORD = "wrongPassword";
    static constexpr const char* NOT_LOGGED_IN = "notLoggedIn";
    static constexpr const char* UNKNOWN_REQUEST = "unknownRequest";
    static constexpr const char* INVALID_DATA = "invalidData";
    static constexpr const char* READ_ONLY = "attrReadOnly";
    static constexpr const char* NOT_IN_ROOM = "notInRoom";
    static constexpr const char* NO_SUCH_AUTH = "noSuchAuth";
    static constexpr const char* ALREADY_BOUND = "alreadyBound";
    static constexpr const char* INVALID_NAME = "invalidName";
    static constexpr const char* UNKNOWN_ACTION = "unknownAction";
    static constexpr const char* ALREADY_FINISHED = "alreadyFinished";
    static constexpr const char* NOT_IN_ROUND = "champNotJoined";
    static constexpr const char* STORE_FAILED = "serverError";
    // Most points one "game.finish" may bring (a won level brings 1).
    static constexpr std::int64_t MAX_GAME_POINTS = 1000000;
    // Most rows one "leaderboard.get" answers.
    static constexpr std::int64_t MAX_LEADERBOARD_ROWS = 500;
    // Each transport's connection numbers lie in a range of this size above its base.
    static constexpr int CONNECTIONS_PER_TRANSPORT = 1 << 24;

    using Sink = std::function<void(std::vector<CoreOutput>)>;
    using TypeHandler = std::function<TypeReply(int connection, std::int64_t userId, const GameValue& data)>;

    GameServerCore();
    virtual ~GameServerCore();
    GameServerCore(const GameServerCore&) = delete;
    GameServerCore& operator=(const GameServerCore&) = delete;

    // --- transport side ---
    // The sink of the first transport (connection numbers from 1); null removes it.
    void SetSink(Sink sink);
    // Adds a transport and returns the base of its connection numbers (0 for the first).
    int AttachTransport(Sink sink);
    // Its outputs are dropped from now on.
    void DetachTransport(int base);
    // Records the message and returns what to send because of it (replies to it, pushes to
    // other connections, a close).
    std::vector<CoreOutput> Handle(ReceivedMessage message);
    // Records a frame that did not decode (no answer follows).
    void RecordUndecoded(ReceivedMessage message);
    // The connection ended: its login and everything it had joined (chat channel, clan
    // listening, matchmaking queue, room) are dropped; the others in its room hear "room.left".
    void ConnectionClosed(int connection);
    // True when the connection logged in with "flagCanPack" true.
    bool CanPack(int connection) const;

    // --- settings ---
    void SetClientKey(std::string key);
    std::string ClientKey() const;
    void SetPushId(std::int64_t id);
    // Time stamps ("regTS") come from this clock; Clock::Default() when none is set.
    void SetClock(std::shared_ptr<Clock> clock);
    // When on, an "attr.set" of one connection is pushed as "attr.changed" to the user's other
    // logged-in connections. Off by default.
    void SetPushChangesToOtherConnections(bool on);
    // Where lasting changes go; reads what the state holds into the core (before any request and
    // before any setting meant to last: game variables and championship rules (rival bots too) set earlier
    // give way to the state's). None: nothing outlives the core. Throws what the state's Load throws.
    void SetState(std::shared_ptr<GameState> state);
    // Whether Received() and Sent() keep every message (on by default; a long-running server
    // turns it off).
    void SetRecording(bool on);

    // --- accounts ---
    // Issues device credentials as "auth.register" does.
    Account CreateAccount(std::string name = {});
    std::optional<Account> FindAccount(std::int64_t userId) const;
    std::optional<Account> FindAccountByUid(const std::string& uid) const;
    std::vector<Account> Accounts() const;
    // A social login that "auth.reset" and "auth.exists" know; "auth.bind" adds more.
    void BindSocialLogin(const std::string& provider, const std::string& login, const std::string& token,
                         std::int64_t userId);
    // The user logged in on the connection; 0 when none.
    std::int64_t LoggedInUser(int connection = 0) const;
    // Open connections on which the user logged in, in order.
    std::vector<int> ConnectionsOf(std::int64_t userId) const;

    // --- attributes ---
    void SetAttribute(std::int64_t userId, const std::string& key, GameValue value);
    std::optional<GameValue> Attribute(std::int64_t userId, const std::string& key) const;
    // Stores the entries and pushes one "attr.changed" {"list": [{"key", "val"}...]} to every
    // connection the user logged in on (the transport skips the ones that have closed).
    void ChangeAttributes(std::int64_t userId, const GameMap& entries);

    // --- game variables, championship, leaderboards ---
    // The "vars.getAll" list, in order of first setting; a plausible set is there from the start.
    void SetGameVariable(const std::string& key, GameValue value);
    // Both are kept in the state, so a restarted core answers the same.
    void ClearGameVariables();
    void SetChampionship(Championship championship);
    Championship ChampionshipSettings() const;
    // The round running or last ended on the core's clock (the first starts when first asked).
    ChampionshipRound CurrentChampionshipRound();
    // The user's points in the current round.
    std::int64_t ChampionshipPoints(std::int64_t userId) const;
    // Stand-in players for the tables: `rivals` rank on "levelsFinished" beside the players (a
    // player is ahead of a rival with the same score), and the first `championshipBots` of them
    // become the championship's bots (through SetChampionship, so they are kept). Replaces the
    // rivals set before; none by default.
    void SetRivals(std::vector<Rival> rivals, std::size_t championshipBots);
    void SeedRivals(const RivalOptions& options = {}) {
        SetRivals(MakeRivals(options), static_cast<std::size_t>(std::max(0, options.championshipBots)));
    }
    void SetLeaderboardScore(const std::string& board, std::int64_t userId, double score, std::string info = {},
                             std::string customInfo = {});
    std::optional<double> LeaderboardScore(const std::string& board, std::int64_t userId) const;
    void SetLeaderboardPeriod(LeaderboardPeriod period);

    // --- logic trees ---
    // The "logic" list "logic.get" answers the user: tree records {"id", "node": {"id", "vars"}}.
    void SetLogicTrees(std::int64_t userId, GameArray trees);
    // {"id": treeId, "node": {"id": nodeId, "vars": vars}}; a var: {"name", "type", "value", "maxValue"}.
    static GameValue LogicTree(std::int64_t treeId, std::int64_t nodeId, GameArray vars = {});
    static GameValue LogicVar(std::string name, std::string type, std::int64_t value, std::int64_t maxValue = 0);
    // Pushes "logic.exitNode" {"id": nodeId, "results": results}.
    void PushLogicExitNode(std::int64_t nodeId, GameArray results = {}, int connection = 0);

    // --- chat, clans, rooms, matchmaking, badges ---
    SocialHandlers& Social() { return *socialHandlers_; }
    // The profile text others see of the user ("info" of leaderboards, the championship, chat).
    GameValue Profile(std::int64_t userId) const;
    // Seconds since the epoch on the core's clock.
    std::int64_t NowSeconds() const;
    // Clan records to keep (SocialHandlers' lasting part), committed at once outside a request.
    void KeepClans(std::vector<StoredClan> clans);

    // --- rooms and pushes ---
    bool InRoom(int connection = 0) const;
    // Marks the connection out of its room and pushes "room.dead".
    void PushRoomDead(int connection = 0);
    // {"t": type, "id": PushId(), "data": data, "errorCode": "ok"}.
    GameValue MakePush(const std::string& type, GameValue data = GameValue::Map()) const;
    void Push(GameValue message, int connection = 0);
    void CloseConnection(int connection = 0, std::uint16_t code = 1000, std::string reason = {});
    void DropConnection(int connection = 0);

    // --- hooks ---
    // Runs around every request that names a type: it gets the request and `handle`, which runs
    // the core's own handling (effects included) and gives what that made; what the hook returns
    // is sent in its place. So a test can answer for the server, hold a reply back or close the
    // connection instead; the program sets none. It runs like a type handler (below); an empty
    // hook removes it.
    using Handling = std::function<HandledRequest()>;
    using RequestHook = std::function<HandledRequest(const RequestView& request, const Handling& handle)>;
    void SetRequestHook(RequestHook hook);
    // Sends outputs through the transports, as replies (a reply kept back by a hook, say).
    void Send(std::vector<CoreOutput> outputs);
    // {"t": type, "id": id, "data": data, "errorCode": errorCode}.
    static GameValue Reply(const std::string& type, const GameValue& id, const GameValue& data,
                           const std::string& errorCode);

    // Answers a type this server does not know itself (or replaces its own handling). The
    // handler runs on the transport's thread under the core's lock: it may call any member but
    // must not wait for another thread that does. An empty handler removes it.
    void SetTypeHandler(const std::string& type, TypeHandler handler);

    // --- records ---
    std::vector<ReceivedMessage> Received() const;
    std::vector<ReceivedMessage> ReceivedOfType(const std::string& type) const;
    std::optional<ReceivedMessage> LastOfType(const std::string& type) const;
    std::vector<SentMessage> Sent() const;
    // Wait in real time (they bound a test; they are no time rule).
    bool WaitForReceived(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    bool WaitForType(const std::string& type, std::size_t count = 1,
                     std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

private:
    struct ConnectionState {
        std::int64_t userId = 0;
        bool canPack = false;
        std::string connectionId;
    };
    struct SocialLogin {
        SecretHash token;  // empty: any token
        std::int64_t userId = 0;
    };
    struct BoardRow {
        double score = 0;
        std::string info;
        std::string customInfo;
    };
    struct Request {
        int connection = 0;
        std::string type;
        GameValue id;
        GameValue data;  // always a map
    };
    struct Answer {
        std::string errorCode = "ok";
        GameValue data = GameValue::Map();
        bool answer = true;
        std::vector<CoreOutput> extra;  // pushes to other connections

        Answer() = default;
        Answer(std::string code, GameValue replyData = GameValue::Map(), bool answered = true)
            : errorCode(std::move(code)), data(std::move(replyData)), answer(answered) {}
    };

    std::vector<CoreOutput> HandleLocked(const ReceivedMessage& message);
    Answer Dispatch(const Request& request);
    static Answer FromReply(TypeReply reply);
    Answer Login(const Request& request);
    Answer Register(const Request& request);
    Answer Reset(const Request& request);
    Answer Exists(const Request& request);
    Answer Bind(const Request& request);
    Answer Attributes(const Request& request, std::int64_t userId);
    Answer Action(const Request& request, std::int64_t userId);
    Answer Leaderboard(const Request& request, std::int64_t userId);
    Answer Logic(const Request& request, std::int64_t userId);
    Account& NewAccountLocked(std::string name);
    Account* AccountLocked(std::int64_t userId);
    const Account* AccountLocked(std::int64_t userId) const;
    std::int64_t TargetUserLocked(const GameValue& data, std::int64_t self) const;
    GameValue ProfileLocked(std::int64_t userId) const;
    std::int64_t NowSecondsLocked() const;
    int ResolveLocked(int connection) const;
    void RecordLocked(const CoreOutput& output, bool push);
    void SetAttributeLocked(Account& account, const std::string& key, GameValue value);
    void Deliver(std::vector<CoreOutput> outputs, bool push);
    // Commits the pending changes; false (and the working state read back) when the state refused.
    bool CommitLocked();
    void LoadLocked();
    void NoteAccountLocked(const Account& account);
    void NoteScoreLocked(const std::string& board, std::int64_t userId);
    struct ChampEntry {
        std::int64_t points = 0;
        std::optional<std::int64_t> finishedPlace;  // set once the prize was taken
    };
    struct ChampRow {
        std::int64_t id;  // 0: the asking player
        std::int64_t points;
        GameValue info;
    };
    void NoteChampionshipLocked(std::int64_t round, std::int64_t userId);
    // Starts the first round or moves on to the round the clock is in; notes a change.
    const ChampionshipRound& RotateLocked();
    std::int64_t RoundStartLocked(std::int64_t round) const;
    bool RoundEndedLocked(std::int64_t round) const;
    // The oldest ended round the user took part in and has not taken the prize of.
    std::optional<std::int64_t> DueRoundLocked(std::int64_t userId) const;
    // The table of `round` now (or at its end), the user first among equals.
    std::vector<ChampRow> ChampTableLocked(std::int64_t userId, std::int64_t round) const;
    static std::int64_t PlaceIn(const std::vector<ChampRow>& table);
    std::int64_t RewardFor(std::int64_t place) const;
    void NoteSettingLocked(const std::string& key, const GameValue& value);
    void ApplySettingLocked(const std::string& key, const GameValue& value);
    void NoteSocialLocked(const std::string& provider, const std::string& login);
    void NoteVariableLocked(const std::string& key, const GameValue& value);

    // Recursive: a type handler runs under it and may call any member.
    mutable std::recursive_mutex mutex_;
    mutable std::condition_variable_any changed_;
    std::map<int, Sink> transports_;  // by connection base
    std::shared_ptr<GameState> state_;
    StateRows pending_;  // the running request's changes
    bool recording_ = true;
    std::string clientKey_ = DEFAULT_CLIENT_KEY;
    std::int64_t pushId_ = 0;
    std::shared_ptr<Clock> clock_;
    bool pushToOthers_ = false;
    std::map<std::int64_t, Account> accounts_;
    std::int64_t nextUserId_ = FIRST_USER_ID;
    std::map<std::pair<std::string, std::string>, SocialLogin> social_;
    std::map<int, ConnectionState> connections_;
    int lastConnection_ = 0;
    int connectionIds_ = 0;
    GameMap defaultVariables_;
    GameMap variables_;
    Championship defaultChampionship_;
    Championship championship_;
    ChampionshipRound round_;
    std::map<std::pair<std::int64_t, std::int64_t>, ChampEntry> champEntries_;  // by (round, user)
    std::vector<Rival> rivals_;
    std::map<std::string, std::map<std::int64_t, BoardRow>> boards_;
    LeaderboardPeriod period_;
    std::map<std::int64_t, GameArray> logicTrees_;
    RequestHook requestHook_;
    std::map<std::string, TypeHandler> typeHandlers_;
    std::unique_ptr<SocialHandlers> socialHandlers_;
    std::vector<ReceivedMessage> received_;
    std::vector<SentMessage> sent_;
};

}  // namespace Corvel::Server
