/*
 * Answers the requests of game clients from state held in memory and pushes messages to their
 * connections, with one recursive mutex around it all. Handle turns a message into a Request,
 * Dispatch picks the method that answers it, and the outputs go back to the caller; other messages
 * leave through Deliver. Methods ending in Locked expect the mutex to be held. Lasting changes are
 * made in memory first and noted in pending_; CommitLocked hands them to the GameState as one
 * batch and reloads the memory if that fails, so every change needs a commit after it.
 */
#include "server/GameServerCore.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/EngineLog.h"
#include "server/SocialHandlers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Corvel::Server {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Attributes only the server writes.
const std::set<std::string> READ_ONLY_ATTRIBUTES = {"regTS", "champTourStartTS", "champTourUpdateTS"};
// Attributes "attr.getPublic" shows of another player.
const std::vector<std::string> PUBLIC_ATTRIBUTES = {"currentLevel", "trueLevel", "avatarID", "facebookBlob"};
// The board that "level.finished" counts on, and the one board that rivals are ranked in.
const char* const LEVELS_BOARD = "levelsFinished";

// Dispatch answers these types before a login, and asks for the client key instead.
bool IsAuthType(const std::string& type) {
    return type == "user.login" || type == "auth.register" || type == "auth.reset" || type == "auth.exists" ||
           type == "auth.bind";
}

// Searching backwards from position 0 can match at the start only, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Keys of the lasting settings.
const char* const CHAMPIONSHIP_SETTING = "championship";
// Lets a restarted server go on with the same round number and start time instead of beginning
// again at round 1.
const char* const ROUND_SETTING = "championshipRound";
// True once the game variables were replaced: the stored ones are then the whole list.
const char* const VARIABLES_LISTED_SETTING = "variablesListed";

// ChampionshipFrom reads this form back, so the key names must stay the same in both.
GameValue ChampionshipValue(const Championship& c) {
    GameArray bots;
    for (const auto& bot : c.bots) {
        bots.push_back(GameValue::Map(
            {{"id", bot.id}, {"points", bot.points}, {"finishPoints", bot.finishPoints}, {"info", bot.info}}));
    }
    GameArray rewards(c.rewardsByPlace.begin(), c.rewardsByPlace.end());
    return GameValue::Map({{"lengthSeconds", c.lengthSeconds},
                           {"cooldownSeconds", c.cooldownSeconds},
                           {"bots", bots},
                           {"rewards", rewards}});
}

// Nothing when the value is not one ChampionshipValue wrote.
std::optional<Championship> ChampionshipFrom(const GameValue& v) {
    const GameValue* bots = v.Find("bots");
    const GameValue* rewards = v.Find("rewards");
    if (!bots || !bots->AsArray() || !rewards || !rewards->AsArray()) return std::nullopt;
    Championship c;
    // The fallbacks are values that the next check refuses, so a missing length or cooldown makes
    // the rules unreadable, while a stored cooldown of 0 is accepted.
    c.lengthSeconds = v.IntAt("lengthSeconds", 0);
    c.cooldownSeconds = v.IntAt("cooldownSeconds", -1);
    if (c.lengthSeconds <= 0 || c.cooldownSeconds < 0) return std::nullopt;
    // One bad entry refuses the whole value, so that half-read rules never take effect.
    for (const auto& bot : *bots->AsArray()) {
        if (!bot.IsMap()) return std::nullopt;
        // Without finishPoints a bot gets -1. That is below any points from 0 up, so PointsAt
        // keeps the bot at its starting points.
        c.bots.push_back({bot.IntAt("id"), bot.IntAt("points"), bot.StringAt("info"), bot.IntAt("finishPoints", -1)});
    }
    for (const auto& reward : *rewards->AsArray()) {
        if (!reward.AsInt()) return std::nullopt;
        c.rewardsByPlace.push_back(*reward.AsInt());
    }
    return c;
}

// A secret as the state keeps it: no secret given, no hash (anything matches).
SecretHash HashOrNone(const std::string& secret) { return secret.empty() ? SecretHash{} : SecretHash::Of(secret); }

// Empty text counts as blank, because all_of is true for an empty range. The unsigned char
// matters: isspace is undefined for negative values, which bytes above 127 can be as plain char.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

GameValue KeyVal(const std::string& key, const GameValue& val) { return GameValue::Map({{"key", key}, {"val", val}}); }

// Copies the listed request fields that were given into the reply.
void Echo(const GameValue& from, GameValue& to, std::initializer_list<const char*> keys) {
    // A field missing from the request stays missing in the reply.
    for (const char* key : keys) {
        if (const GameValue* v = from.Find(key)) to.Set(key, *v);
    }
}

}  // namespace

// The social handlers receive this object and its mutex, so both sides lock the same one. The
// default variables and championship rules are kept next to the live ones because LoadLocked
// starts again from them.
GameServerCore::GameServerCore() : socialHandlers_(std::make_unique<SocialHandlers>(*this, mutex_)) {
    const std::pair<const char*, GameValue> variables[] = {
        {"coreProjectVersion", 1},          {"coreProjectDeployDate", 1700000000},
        {"champTourBotCount", 4},           {"champTourBotPlayMaxK", 1.5},
        {"coreDebugUDPMinLatency", 0},      {"coreDebugUDPMaxLatency", 0},
        {"leaderboardEnabled", 1},          {"coreDebugUDPPacketLossRate", 0},
        {"champTourBotPlayMinK", 0.5},      {"champTourUnlockLevel", 5},
        {"champTourEnabled", 1},            {"champTourBotFinishMaxPoints", 120},
        {"champTourBotFinishMinPoints", 40}, {"champTourBotStartMaxPoints", 10},
        {"champTourLength", 604800},        {"champTourCooldown", 86400},
        {"pointsEnabled", 1},
    };
    for (const auto& [key, value] : variables) defaultVariables_.emplace_back(key, value);
    variables_ = defaultVariables_;
    championship_.bots = {
        {9001, 40, R"({"name":"Ava"})"},
        {9002, 25, R"({"name":"Ben"})"},
        {9003, 10, R"({"name":"Cleo"})"},
        {9004, 3, R"({"name":"Dan"})"},
    };
    championship_.rewardsByPlace = {1000, 500, 250, 100, 50};
    defaultChampionship_ = championship_;
}

// Climbs in a straight line from points to finishPoints over the round. From 40 to 100 with 50 of
// 200 seconds gone it is 40 + 60 * 50 / 200 = 55; the integer division drops fractions.
std::int64_t ChampionshipBot::PointsAt(std::int64_t elapsed, std::int64_t length) const {
    // A finish below the start marks a bot that stands still. The length check also keeps the
    // division below from dividing by zero.
    if (finishPoints < points || length <= 0) return points;
    // Before the start this gives points and after the end finishPoints, so a table of a past
    // round shows final scores.
    const std::int64_t at = std::clamp<std::int64_t>(elapsed, 0, length);
    return points + (finishPoints - points) * at / length;
}

GameServerCore::~GameServerCore() = default;

// ---------------------------------------------------------------- transport side

void GameServerCore::SetSink(Sink sink) {
    // Base 0 is the slot for a single transport; an empty sink takes it away again.
    Lock lock(mutex_);
    if (sink) {
        transports_[0] = std::move(sink);
    } else {
        transports_.erase(0);
    }
}

int GameServerCore::AttachTransport(Sink sink) {
    Lock lock(mutex_);
    // Each transport owns the numbers from its base up to the next CONNECTIONS_PER_TRANSPORT, and
    // must number its connections within them, since Deliver works out the transport from the
    // number. The new base lies above the highest one in use, so a lower block that was detached
    // is not handed out while a higher one is attached.
    const int base = transports_.empty() ? 0 : transports_.rbegin()->first + CONNECTIONS_PER_TRANSPORT;
    transports_[base] = std::move(sink);
    return base;
}

void GameServerCore::DetachTransport(int base) {
    Lock lock(mutex_);
    transports_.erase(base);
}

std::vector<CoreOutput> GameServerCore::Handle(ReceivedMessage message) {
    Lock lock(mutex_);
    // Recorded before handling, but a thread in WaitForReceived needs the mutex to go on, so by
    // the time it wakes the request has been handled and its reply recorded.
    if (recording_) {
        received_.push_back(message);
        changed_.notify_all();
    }
    std::vector<CoreOutput> out = HandleLocked(message);
    // Committed before the outputs are returned, so that no client is told of a success that was
    // not kept.
    if (!CommitLocked()) {
        // Nothing of the request stands: answer it with the failure, push nothing it caused.
        out.clear();
        // Messages without a map or a type got no answer from HandleLocked, and get none here
        // either.
        if (message.message.IsMap() && !message.message.StringAt("t").empty()) {
            const GameValue* id = message.message.Find("id");
            out.push_back(CoreOutput::SendTo(
                message.connection,
                Reply(message.message.StringAt("t"), id ? *id : GameValue(0), GameValue::Map(), STORE_FAILED)));
        }
    }
    // What goes to the sender is recorded as a reply, and what goes to another connection as a
    // push.
    for (const auto& output : out) RecordLocked(output, output.connection != message.connection);
    return out;
}

// The warning is logged even when recording is off. The sender gets no answer, as there is no type
// or id to name in one.
void GameServerCore::RecordUndecoded(ReceivedMessage message) {
    EngineLog::Warning("[GameServerCore] connection " + std::to_string(message.connection) +
                       ": dropped a frame that does not decode: " + message.decodeError);
    Lock lock(mutex_);
    if (!recording_) return;
    received_.push_back(std::move(message));
    changed_.notify_all();
}

void GameServerCore::ConnectionClosed(int connection) {
    std::vector<CoreOutput> out;
    {
        Lock lock(mutex_);
        auto it = connections_.find(connection);
        // Read before the erase, which ends the iterator. 0 stands for a connection that is
        // unknown or was not logged in.
        const std::int64_t userId = it == connections_.end() ? 0 : it->second.userId;
        if (it != connections_.end()) connections_.erase(it);
        out = socialHandlers_->ForgetConnection(connection, userId);
    }
    // Delivered after the block has released the mutex, because Deliver calls the sinks.
    Deliver(std::move(out), true);
}

// False until a login on this connection has sent flagCanPack as true.
bool GameServerCore::CanPack(int connection) const {
    Lock lock(mutex_);
    auto it = connections_.find(ResolveLocked(connection));
    return it != connections_.end() && it->second.canPack;
}

void GameServerCore::RecordLocked(const CoreOutput& output, bool push) {
    // Closes and drops are not recorded, only messages.
    if (output.kind != CoreOutput::Kind::Send || !recording_) return;
    sent_.push_back(SentMessage{output.connection, std::chrono::steady_clock::now(), output.message, push});
    changed_.notify_all();
}

void GameServerCore::Deliver(std::vector<CoreOutput> outputs, bool push) {
    // Each transport gets its own outputs, in their order; connection 0 goes to the transport of
    // the most recent connection (which then picks its own most recent one).
    std::map<int, std::pair<Sink, std::vector<CoreOutput>>> batches;
    {
        Lock lock(mutex_);
        for (auto& output : outputs) {
            RecordLocked(output, push);
            const int connection = output.connection == 0 ? lastConnection_ : output.connection;
            // The integer division rounds down to the start of the block: with blocks of 1000,
            // connection 2345 would belong to base 2000.
            const int base = connection / CONNECTIONS_PER_TRANSPORT * CONNECTIONS_PER_TRANSPORT;
            auto transport = transports_.find(base);
            // Outputs for a detached transport are dropped here, although they have already been
            // recorded.
            if (transport == transports_.end()) continue;
            auto& batch = batches[base];
            // The sink is copied, so it can still be called if the transport is detached once the
            // lock is gone.
            if (!batch.first) batch.first = transport->second;
            batch.second.push_back(std::move(output));
        }
    }
    // Called outside this method's lock, so a sink may wait for a thread that needs the core
    // without the two blocking each other.
    for (auto& [base, batch] : batches) batch.first(std::move(batch.second));
}

GameValue GameServerCore::Reply(const std::string& type, const GameValue& id, const GameValue& data,
                                const std::string& errorCode) {
    return GameValue::Map({{"t", type}, {"id", id}, {"data", data}, {"errorCode", errorCode}});
}

std::vector<CoreOutput> GameServerCore::HandleLocked(const ReceivedMessage& message) {
    if (!message.message.IsMap()) {
        EngineLog::Warning("[GameServerCore] connection " + std::to_string(message.connection) +
                           ": dropped a message that is no map: " + message.message.Text().substr(0, 200));
        return {};
    }
    Request request;
    request.connection = message.connection;
    // Remembered for callers that pass connection 0, which ResolveLocked and Deliver take to mean
    // the latest sender. It is set before the type check, so a message without a type counts too.
    if (message.connection > 0) lastConnection_ = message.connection;
    request.type = message.message.StringAt("t");
    if (request.type.empty()) {  // nothing a reply could name
        EngineLog::Warning("[GameServerCore] connection " + std::to_string(message.connection) +
                           ": dropped a message without a type: " + message.message.Text().substr(0, 200));
        return {};
    }
    const GameValue* id = message.message.Find("id");
    request.id = id ? *id : GameValue(0);
    const GameValue* data = message.message.Find("data");
    // Data that is missing or no map becomes an empty map, so the handlers can look up keys
    // without testing for it.
    request.data = data && data->IsMap() ? *data : GameValue::Map();

    // Wrapped in a function so that a hook can run the normal handling, change its result or leave
    // it out, in which case no state changes. It refers to the local request and must not be kept
    // after the hook returns.
    const Handling handle = [this, &request] {
        Answer answer = Dispatch(request);
        HandledRequest handled;
        // A type may have no reply and still cause messages to others, which go into extra either
        // way.
        if (answer.answer) {
            handled.reply = CoreOutput::SendTo(request.connection, Reply(request.type, request.id, answer.data, answer.errorCode));
        }
        handled.extra = std::move(answer.extra);
        return handled;
    };
    HandledRequest handled =
        requestHook_ ? requestHook_(RequestView{request.connection, request.type, request.id, request.data}, handle)
                     : handle();
    // The sender's reply comes first and the messages it caused follow, in the order they were
    // made.
    std::vector<CoreOutput> out;
    if (handled.reply) out.push_back(std::move(*handled.reply));
    for (auto& extra : handled.extra) out.push_back(std::move(extra));
    return out;
}

GameServerCore::Answer GameServerCore::FromReply(TypeReply reply) {
    Answer answer{std::move(reply.errorCode), std::move(reply.data), reply.answer};
    answer.extra = std::move(reply.extra);
    return answer;
}

// The order of the checks decides who may ask what. A custom handler comes first and replaces a
// built-in type without a key or login check; the account types need the client key; everything
// after them needs a logged-in user.
GameServerCore::Answer GameServerCore::Dispatch(const Request& request) {
    auto custom = typeHandlers_.find(request.type);
    // The first typed message of a connection creates its state here, with no user yet.
    ConnectionState& state = connections_[request.connection];
    if (custom != typeHandlers_.end()) {
        // Copied because the handler may call SetTypeHandler, which could replace or erase the map
        // entry while it is still running.
        TypeHandler handler = custom->second;
        return FromReply(handler(request.connection, state.userId, request.data));
    }
    // Never answered, so it is not refused before a login either.
    if (request.type == "room.leave") {
        return FromReply(socialHandlers_->Answer(request.type, request.connection, state.userId, request.data));
    }
    if (IsAuthType(request.type)) {
        const GameValue* ckey = request.data.Find("ckey");
        // Before a login the right key is required. After it the key may be left out, but a wrong
        // one is still refused.
        bool keyGiven = ckey != nullptr;
        bool keyRight = keyGiven && ckey->AsString() == clientKey_;
        if ((state.userId == 0 && !keyRight) || (keyGiven && !keyRight)) return Answer{INVALID_CLIENT_KEY};
        if (request.type == "user.login") return Login(request);
        if (request.type == "auth.register") return Register(request);
        if (request.type == "auth.reset") return Reset(request);
        if (request.type == "auth.exists") return Exists(request);
        return Bind(request);
    }
    if (state.userId == 0) return Answer{NOT_LOGGED_IN};
    if (StartsWith(request.type, "attr.")) return Attributes(request, state.userId);
    if (request.type == "vars.getAll") {
        GameArray list;
        for (const auto& [key, val] : variables_) list.push_back(KeyVal(key, val));
        return Answer{"ok", GameValue::Map({{"data", list}})};
    }
    if (request.type == "action.run") return Action(request, state.userId);
    if (StartsWith(request.type, "leaderboard.")) return Leaderboard(request, state.userId);
    if (SocialHandlers::Handles(request.type)) {
        return FromReply(socialHandlers_->Answer(request.type, request.connection, state.userId, request.data));
    }
    if (StartsWith(request.type, "logic.")) return Logic(request, state.userId);
    return Answer{UNKNOWN_REQUEST};
}

// ---------------------------------------------------------------- logic trees

GameServerCore::Answer GameServerCore::Logic(const Request& request, std::int64_t userId) {
    // A user without trees gets an empty list, which the lookup creates.
    if (request.type == "logic.get") return Answer{"ok", GameValue::Map({{"logic", logicTrees_[userId]}})};
    if (request.type == "logic.incVar") return Answer{"ok", GameValue::Map({{"name", request.data.StringAt("name")}})};
    return Answer{UNKNOWN_REQUEST};
}

// Held in memory only: nothing is noted for the state, and LoadLocked leaves the trees alone.
void GameServerCore::SetLogicTrees(std::int64_t userId, GameArray trees) {
    std::lock_guard lock(mutex_);
    logicTrees_[userId] = std::move(trees);
}

GameValue GameServerCore::LogicTree(std::int64_t treeId, std::int64_t nodeId, GameArray vars) {
    return GameValue::Map({{"id", treeId}, {"node", GameValue::Map({{"id", nodeId}, {"vars", std::move(vars)}})}});
}

GameValue GameServerCore::LogicVar(std::string name, std::string type, std::int64_t value, std::int64_t maxValue) {
    return GameValue::Map({{"name", std::move(name)}, {"type", std::move(type)}, {"value", value}, {"maxValue", maxValue}});
}

// The message answers no request, so it takes the push route; connection 0 means the latest
// sender.
void GameServerCore::PushLogicExitNode(std::int64_t nodeId, GameArray results, int connection) {
    Push(MakePush("logic.exitNode", GameValue::Map({{"id", nodeId}, {"results", std::move(results)}})), connection);
}

// ---------------------------------------------------------------- accounts

GameServerCore::Answer GameServerCore::Login(const Request& request) {
    ConnectionState& state = connections_[request.connection];
    // A second login on the same connection changes nothing and reports who is logged in. The name
    // is empty if a reload has removed the account since.
    if (state.userId != 0) {
        const Account* account = AccountLocked(state.userId);
        return Answer{"alreadyLoggedIn", GameValue::Map({{"id", state.userId},
                                                         {"name", account ? account->name : std::string()},
                                                         {"connectionID", state.connectionId}})};
    }
    std::string login = request.data.StringAt("login");
    std::string auth = request.data.StringAt("auth");
    // The accounts are keyed by numeric id, so a uid needs a search through all of them.
    auto it = std::find_if(accounts_.begin(), accounts_.end(), [&](const auto& a) { return a.second.uid == login; });
    if (login.empty() || it == accounts_.end()) return Answer{"noSuchUser"};
    if (!it->second.passwordHash.Matches(auth)) return Answer{WRONG_PASSWORD};
    state.userId = it->second.id;
    state.canPack = request.data.BoolAt("flagCanPack");
    // Counted up for each login, so two logins in one run do not share an id.
    state.connectionId = "conn-" + std::to_string(++connectionIds_);
    return Answer{"ok", GameValue::Map({{"id", it->second.id}, {"name", it->second.name},
                                        {"connectionID", state.connectionId}})};
}

// Takes nothing from the request and makes a nameless account. The reply carries the plain
// password, which the state does not keep, so the client has to remember it.
GameServerCore::Answer GameServerCore::Register(const Request&) {
    Account& account = NewAccountLocked({});
    return Answer{"ok", GameValue::Map({{"uid", account.uid}, {"password", account.password}, {"id", account.id}})};
}

GameServerCore::Answer GameServerCore::Reset(const Request& request) {
    auto it = social_.find({request.data.StringAt("provider"), request.data.StringAt("login")});
    if (it == social_.end()) return Answer{NO_SUCH_AUTH};
    if (!it->second.token.Empty() && !it->second.token.Matches(request.data.StringAt("auth"))) {
        return Answer{"wrongToken"};
    }
    Account* account = AccountLocked(it->second.userId);
    if (!account) return Answer{NO_SUCH_AUTH};
    if (account->password.empty()) {
        // Read back from the store, which keeps no password: the device gets a new one.
        account->password = SecretHash::RandomHex(16);
        account->passwordHash = SecretHash::Of(account->password);
        // Without this the state would keep the old hash, and the new password would stop working
        // after the next load.
        NoteAccountLocked(*account);
    }
    return Answer{"ok", GameValue::Map({{"uid", account->uid}, {"password", account->password}})};
}

GameServerCore::Answer GameServerCore::Exists(const Request& request) {
    auto it = social_.find({request.data.StringAt("provider"), request.data.StringAt("login")});
    const Account* account = it == social_.end() ? nullptr : AccountLocked(it->second.userId);
    if (!account) return Answer{NO_SUCH_AUTH};
    bool same = request.data.IntAt("userID") == account->id;
    return Answer{"ok", GameValue::Map({{"isSame", same}, {"name", account->name}})};
}

GameServerCore::Answer GameServerCore::Bind(const Request& request) {
    std::string uid = request.data.StringAt("loginInt");
    auto it = std::find_if(accounts_.begin(), accounts_.end(), [&](const auto& a) { return a.second.uid == uid; });
    if (uid.empty() || it == accounts_.end()) return Answer{"noSuchUser"};
    if (!it->second.passwordHash.Matches(request.data.StringAt("authInt"))) return Answer{WRONG_PASSWORD};
    std::string provider = request.data.StringAt("provider");
    std::string login = request.data.StringAt("login");
    if (provider.empty() || login.empty()) return Answer{INVALID_DATA};
    auto existing = social_.find({provider, login});
    // Binding again to the same account is allowed and replaces the stored token; a login that
    // belongs to another account is not moved.
    if (existing != social_.end() && existing->second.userId != it->second.id) return Answer{ALREADY_BOUND};
    social_[{provider, login}] = SocialLogin{HashOrNone(request.data.StringAt("auth")), it->second.id};
    NoteSocialLocked(provider, login);
    return Answer{};
}

Account& GameServerCore::NewAccountLocked(std::string name) {
    Account account;
    // LoadLocked keeps this counter above the stored ids, so a new account cannot take over an old
    // one.
    account.id = nextUserId_++;
    account.uid = "dev-" + SecretHash::RandomHex(8);
    account.password = SecretHash::RandomHex(16);
    account.passwordHash = SecretHash::Of(account.password);
    account.name = std::move(name);
    // The reference points into the map, not to the local account, which has been moved from.
    Account& stored = accounts_[account.id] = std::move(account);
    NoteAccountLocked(stored);
    // Clients may not write regTS, so it is set here, once, when the account is made.
    SetAttributeLocked(stored, "regTS", GameValue(NowSecondsLocked()));
    return stored;
}

// Gives null for an unknown user. The pointer ends when LoadLocked clears the accounts, so do not
// use it after CommitLocked, which reloads on failure.
Account* GameServerCore::AccountLocked(std::int64_t userId) {
    auto it = accounts_.find(userId);
    return it == accounts_.end() ? nullptr : &it->second;
}

const Account* GameServerCore::AccountLocked(std::int64_t userId) const {
    auto it = accounts_.find(userId);
    return it == accounts_.end() ? nullptr : &it->second;
}

std::int64_t GameServerCore::NowSeconds() const {
    Lock lock(mutex_);
    return NowSecondsLocked();
}

std::int64_t GameServerCore::NowSecondsLocked() const {
    // Uses the default clock unless SetClock gave another, which lets a test move through
    // championship rounds without waiting.
    auto clock = clock_ ? clock_ : Clock::Default();
    return std::chrono::duration_cast<std::chrono::seconds>(clock->UtcNow().time_since_epoch()).count();
}

// ---------------------------------------------------------------- attributes

void GameServerCore::SetAttributeLocked(Account& account, const std::string& key, GameValue value) {
    // The value is encoded before it is moved into the account below. The caller still has to
    // commit.
    pending_.attributes.push_back(StoredAttribute{account.id, key, value.Encode()});
    for (auto& [k, v] : account.attributes) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    account.attributes.emplace_back(key, std::move(value));
}

// Tries the userID first, then provider and login together, then the login as an account's uid;
// with none of them given the answer is the asking user. -1 means that somebody was named but not
// found.
std::int64_t GameServerCore::TargetUserLocked(const GameValue& data, std::int64_t self) const {
    std::int64_t userId = data.IntAt("userID");
    if (userId != 0) return AccountLocked(userId) ? userId : -1;
    std::string login = data.StringAt("login");
    if (login.empty()) return self;
    std::string provider = data.StringAt("provider");
    if (!provider.empty()) {
        auto it = social_.find({provider, login});
        return it == social_.end() ? -1 : it->second.userId;
    }
    for (const auto& [id, account] : accounts_) {
        if (account.uid == login) return id;
    }
    return -1;
}

GameServerCore::Answer GameServerCore::Attributes(const Request& request, std::int64_t userId) {
    const std::string& type = request.type;
    const GameValue& data = request.data;
    Account* self = AccountLocked(userId);
    if (!self) return Answer{"noSuchUser"};

    // A null filter lists everything. The items come in the order in which the account holds them.
    auto list = [](const Account& account, const std::vector<std::string>* only) {
        GameArray items;
        for (const auto& [key, val] : account.attributes) {
            if (!only || std::find(only->begin(), only->end(), key) != only->end()) items.push_back(KeyVal(key, val));
        }
        return items;
    };

    if (type == "attr.getAll" || type == "attr.getPrivate") {
        return Answer{"ok", GameValue::Map({{"data", list(*self, nullptr)}})};
    }
    if (type == "attr.getPublic" || type == "attr.get" || type == "attr.getMulti") {
        std::int64_t target = TargetUserLocked(data, userId);
        const Account* account = target > 0 ? AccountLocked(target) : nullptr;
        if (!account) return Answer{"noSuchUser"};
        if (type == "attr.getPublic") return Answer{"ok", GameValue::Map({{"data", list(*account, &PUBLIC_ATTRIBUTES)}})};
        if (type == "attr.get") {
            const GameValue* key = data.Find("key");
            if (!key || !key->IsString()) return Answer{INVALID_DATA};
            GameValue reply = GameValue::Map({{"key", *key}});
            Echo(data, reply, {"login", "provider", "userID"});
            // An attribute that was not set is answered with this default value, not with an
            // error.
            GameValue val;
            for (const auto& [k, v] : account->attributes) {
                if (k == *key->AsString()) val = v;
            }
            reply.Set("val", val);
            return Answer{"ok", reply};
        }
        const GameArray* keys = data.Find("keys") ? data.Find("keys")->AsArray() : nullptr;
        if (!keys) return Answer{INVALID_DATA};
        std::vector<std::string> wanted;
        for (const auto& k : *keys) {
            if (!k.IsString()) return Answer{INVALID_DATA};
            wanted.push_back(*k.AsString());
        }
        // Keys the account lacks are simply absent, and the list follows the account's order, not
        // that of the request.
        GameValue reply = GameValue::Map({{"data", list(*account, &wanted)}});
        Echo(data, reply, {"login", "provider", "tag", "userID"});
        return Answer{"ok", reply};
    }

    // Writes: check everything first, so that a refused multiple set changes nothing.
    struct Change {
        std::string key;
        std::string action;  // "set", "inc" or "dec"
        GameValue val;
    };
    std::vector<Change> changes;
    // Gives nothing for an entry that cannot be carried out. Callers test for read-only keys
    // first, so that those are answered with READ_ONLY instead of INVALID_DATA.
    auto read = [&](const GameValue& entry, std::string action) -> std::optional<Change> {
        const GameValue* key = entry.Find("key");
        if (!key || !key->IsString() || key->AsString()->empty()) return std::nullopt;
        if (READ_ONLY_ATTRIBUTES.count(*key->AsString())) return std::nullopt;
        const GameValue* val = entry.Find("val");
        // A set may come without a value, but inc and dec need an integer to add or subtract.
        if (action != "set" && (!val || !val->AsInt())) return std::nullopt;
        return Change{*key->AsString(), action, val ? *val : GameValue()};
    };
    std::string readOnlyKey = data.StringAt("key");
    if (type == "attr.set" || type == "attr.inc" || type == "attr.dec") {
        if (READ_ONLY_ATTRIBUTES.count(readOnlyKey)) return Answer{READ_ONLY};
        auto change = read(data, type == "attr.set" ? "set" : type == "attr.inc" ? "inc" : "dec");
        if (!change) return Answer{INVALID_DATA};
        changes.push_back(*change);
    } else if (type == "attr.setMulti") {
        const GameArray* entries = data.Find("data") ? data.Find("data")->AsArray() : nullptr;
        if (!entries) return Answer{INVALID_DATA};
        for (const auto& entry : *entries) {
            std::string action = entry.StringAt("action");
            if (action.empty()) action = "set";
            if (action != "set" && action != "inc" && action != "dec") return Answer{INVALID_DATA};
            if (READ_ONLY_ATTRIBUTES.count(entry.StringAt("key"))) return Answer{READ_ONLY};
            auto change = read(entry, action);
            if (!change) return Answer{INVALID_DATA};
            changes.push_back(*change);
        }
    } else {
        return Answer{UNKNOWN_REQUEST};
    }
    // Turns inc and dec into the value to store, still without touching the account: 10 with a dec
    // of 4 becomes 6. A missing or nil attribute counts as 0, and one of another kind refuses the
    // request.
    for (auto& change : changes) {
        if (change.action == "set") continue;
        std::int64_t current = 0;
        for (const auto& [k, v] : self->attributes) {
            if (k == change.key) {
                if (!v.IsNil() && !v.AsInt()) return Answer{INVALID_DATA};
                current = v.AsInt().value_or(0);
            }
        }
        const std::int64_t step = *change.val.AsInt();
        std::int64_t result = 0;
        // The built-ins return true when the result does not fit into 64 bits. Plain signed
        // arithmetic would be undefined there.
        const bool overflow = change.action == "inc" ? __builtin_add_overflow(current, step, &result)
                                                     : __builtin_sub_overflow(current, step, &result);
        if (overflow) return Answer{INVALID_DATA};
        change.val = GameValue(result);
    }

    GameArray applied;
    // Nothing can be refused from here on, so either all changes are made or none.
    for (const auto& change : changes) {
        SetAttributeLocked(*self, change.key, change.val);
        applied.push_back(KeyVal(change.key, change.val));
    }
    Answer answer;
    if (type == "attr.setMulti") {
        answer.data = GameValue::Map({{"data", applied}});
    } else {
        answer.data = GameValue::Map({{"key", changes[0].key}, {"val", changes[0].val}});
    }
    // The user's other connections learn of the change; the sender has it in the reply. As extras
    // these messages pass through Handle, which discards them if the commit fails.
    if (pushToOthers_) {
        for (const auto& [connection, state] : connections_) {
            if (connection == request.connection || state.userId != userId) continue;
            answer.extra.push_back(
                CoreOutput::SendTo(connection, MakePush("attr.changed", GameValue::Map({{"list", applied}}))));
        }
    }
    return answer;
}

// ---------------------------------------------------------------- actions and boards

GameValue GameServerCore::Profile(std::int64_t userId) const {
    Lock lock(mutex_);
    return ProfileLocked(userId);
}

// The profile is text holding a map, not a map itself. A facebookBlob attribute that is a string
// is used as it stands, otherwise the text is made from the name, and an unknown user gives an
// empty map.
GameValue GameServerCore::ProfileLocked(std::int64_t userId) const {
    const Account* account = AccountLocked(userId);
    if (!account) return GameValue(std::string("{}"));
    for (const auto& [k, v] : account->attributes) {
        if (k == "facebookBlob" && v.IsString()) return v;
    }
    return GameValue(GameValue::Map({{"name", account->name}}).Text());
}

GameServerCore::Answer GameServerCore::Action(const Request& request, std::int64_t userId) {
    const GameValue& data = request.data;
    std::string actionId = data.StringAt("actionID");
    Account* account = AccountLocked(userId);
    if (!account) return Answer{"noSuchUser"};
    GameValue reply = GameValue::Map({{"actionID", actionId}});

    if (actionId == "level.finished") {
        // The first finished level creates the board and the user's row at zero before adding one.
        boards_[LEVELS_BOARD][userId].score += 1;
        NoteScoreLocked(LEVELS_BOARD, userId);
        return Answer{"ok", reply};
    }
    if (actionId == "game.finish") {
        const GameValue* points = data.Find("points");
        if (!points || !points->AsInt() || *points->AsInt() < 0 || *points->AsInt() > MAX_GAME_POINTS) {
            return Answer{INVALID_DATA};
        }
        // Between rounds the points count for nothing.
        const ChampionshipRound& round = RotateLocked();
        if (!RoundEndedLocked(round.round)) {
            // Creating the entry is also what makes the player a participant: even 0 points lead
            // to a prize being due once the round is over.
            champEntries_[{round.round, userId}].points += *points->AsInt();
            NoteChampionshipLocked(round.round, userId);
        }
        return Answer{"ok", reply};
    }
    if (actionId == "user.setName") {
        const GameValue* name = data.Find("name");
        if (!name || !name->IsString() || Blank(*name->AsString())) return Answer{INVALID_NAME};
        account->name = *name->AsString();
        NoteAccountLocked(*account);
        return Answer{"ok", reply};
    }
    if (actionId != "champ.get" && actionId != "champ.finish") return Answer{UNKNOWN_ACTION};

    // RotateLocked may start a new round, so it must run before the questions about ends, starts
    // and due prizes, which are worked out from round_.
    const ChampionshipRound current = RotateLocked();
    const bool ended = RoundEndedLocked(current.round);
    const std::int64_t now = NowSecondsLocked();
    const std::int64_t nextStart = RoundStartLocked(current.round + 1);
    const std::optional<std::int64_t> due = DueRoundLocked(userId);
    auto entry = champEntries_.find({current.round, userId});
    // The place is fixed when the player collects, so a fixed place in the current round means
    // that its prize is gone.
    const bool taken = entry != champEntries_.end() && entry->second.finishedPlace;

    if (actionId == "champ.finish") {
        // The prize due, else (the stand-in's leniency) the running round's at the place now.
        std::int64_t round = due.value_or(current.round);
        // With no prize due, a player who has collected gets ALREADY_FINISHED. One who has not,
        // and has no entry in a round that is over, gets NOT_IN_ROUND.
        if (!due && taken) return Answer{ALREADY_FINISHED};
        if (!due && ended) return Answer{NOT_IN_ROUND};
        const std::int64_t place = PlaceIn(ChampTableLocked(userId, round));
        // Storing the place is what marks the prize as collected: DueRoundLocked skips the round
        // from now on.
        champEntries_[{round, userId}].finishedPlace = place;
        NoteChampionshipLocked(round, userId);
        // The reward is only reported; no balance is changed here.
        reply.Set("reward", RewardFor(place));
        reply.Set("place", place);
        return Answer{"ok", reply};
    }

    // State 1: the round runs; 2: a prize is due; 3: the round is over for the player.
    int state = 1;
    std::int64_t round = current.round;
    std::int64_t timeLeft = std::max<std::int64_t>(0, RoundStartLocked(current.round) + championship_.lengthSeconds - now);
    // An uncollected prize goes before the running round, so the reply shows the table of the
    // round it came from.
    if (due) {
        state = 2;
        round = *due;
    } else if (ended || taken) {
        state = 3;
    }
    // Outside a running round the time counts to the next start. With start 1000, length 100 and
    // cooldown 20, time 1040 leaves 60 in state 1 and time 1110 leaves 10 in state 3. A prize from
    // an earlier round has no countdown and gives 0.
    if (state != 1) timeLeft = !due || *due == current.round ? std::max<std::int64_t>(0, nextStart - now) : 0;
    const std::vector<ChampRow> table = ChampTableLocked(userId, round);
    std::int64_t place = PlaceIn(table);
    // A fixed place is shown as it was, because the bots may have climbed past the player since.
    if (auto shown = champEntries_.find({round, userId}); shown != champEntries_.end() && shown->second.finishedPlace) {
        place = *shown->second.finishedPlace;
    }
    GameArray players;
    // The player's info comes first and the bots' follow in table order. The row is looked up
    // again because place may now hold the fixed place, which need not be the player's row in this
    // table.
    GameArray infos{table[static_cast<std::size_t>(PlaceIn(table) - 1)].info};
    for (const auto& row : table) {
        players.push_back(GameValue::Map({{"id", row.id}, {"pts", row.points}}));
        if (row.id != 0) infos.push_back(row.info);
    }
    reply.Set("state", state);
    reply.Set("place", place);
    reply.Set("timeLeft", timeLeft);
    reply.Set("players", players);
    reply.Set("infos", infos);
    return Answer{"ok", reply};
}

// ---------------------------------------------------------------- championship rounds

const ChampionshipRound& GameServerCore::RotateLocked() {
    const std::int64_t now = NowSecondsLocked();
    const std::int64_t cycle = championship_.lengthSeconds + championship_.cooldownSeconds;
    ChampionshipRound next = round_;
    // Round 0 means that none has begun yet, so the first one starts at the moment somebody asks.
    if (next.round == 0) {
        next = {1, now};
    } else if (cycle > 0 && now >= next.startTS + cycle) {
        // Rounds that passed while nobody asked (or the server was off) are skipped at once.
        const std::int64_t passed = (now - next.startTS) / cycle;
        next.round += passed;
        next.startTS += passed * cycle;
    }
    if (next.round != round_.round) {
        round_ = next;
        NoteSettingLocked(ROUND_SETTING, GameValue::Map({{"round", round_.round}, {"startTS", round_.startTS}}));
    }
    return round_;
}

// Counts whole cycles from the current round, forwards or back: if round 4 started at 1360 with a
// cycle of 120, round 2 started at 1120. Past starts are worked out with the present rules, so new
// lengths shift them.
std::int64_t GameServerCore::RoundStartLocked(std::int64_t round) const {
    return round_.startTS + (round - round_.round) * (championship_.lengthSeconds + championship_.cooldownSeconds);
}

// The cooldown is not part of the round, so during it the current round has ended although the
// next has not begun.
bool GameServerCore::RoundEndedLocked(std::int64_t round) const {
    return NowSecondsLocked() >= RoundStartLocked(round) + championship_.lengthSeconds;
}

// An entry without a place in a round that has ended is a prize not yet collected. That includes
// the current round once its cooldown begins.
std::optional<std::int64_t> GameServerCore::DueRoundLocked(std::int64_t userId) const {
    for (const auto& [key, entry] : champEntries_) {
        if (key.second == userId && !entry.finishedPlace && RoundEndedLocked(key.first)) return key.first;
    }
    return std::nullopt;
}

std::vector<GameServerCore::ChampRow> GameServerCore::ChampTableLocked(std::int64_t userId, std::int64_t round) const {
    const std::int64_t elapsed = NowSecondsLocked() - RoundStartLocked(round);
    auto entry = champEntries_.find({round, userId});
    // The player's row has id 0 and goes in first. The stable sort keeps it ahead of bots with
    // equal points, so a player with 40 beats a bot with 40.
    std::vector<ChampRow> rows{{0, entry == champEntries_.end() ? 0 : entry->second.points, ProfileLocked(userId)}};
    for (const auto& bot : championship_.bots) {
        rows.push_back({bot.id, bot.PointsAt(elapsed, championship_.lengthSeconds), GameValue(bot.info)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ChampRow& a, const ChampRow& b) { return a.points > b.points; });
    return rows;
}

std::int64_t GameServerCore::PlaceIn(const std::vector<ChampRow>& table) {
    // The table must contain a row with id 0, because the loop has no other end; ChampTableLocked
    // puts one in. A bot with id 0 would be taken for the player.
    std::int64_t place = 1;
    while (table[static_cast<std::size_t>(place - 1)].id != 0) ++place;
    return place;
}

// Place 1 reads the first reward. Places beyond the list earn 0, such as place 6 with five
// rewards.
std::int64_t GameServerCore::RewardFor(std::int64_t place) const {
    const auto& rewards = championship_.rewardsByPlace;
    return place >= 1 && place <= static_cast<std::int64_t>(rewards.size()) ? rewards[static_cast<std::size_t>(place - 1)]
                                                                             : 0;
}

GameServerCore::Answer GameServerCore::Leaderboard(const Request& request, std::int64_t userId) {
    const GameValue& data = request.data;
    const GameValue* boardId = data.Find("boardID");
    if (!boardId || !boardId->IsString()) return Answer{INVALID_DATA};
    const std::string board = *boardId->AsString();
    std::vector<std::pair<std::int64_t, BoardRow>> ranking;
    // A copy, because rivals are added and the rows sorted. An unknown board gives an empty
    // ranking, not an error.
    if (auto it = boards_.find(board); it != boards_.end()) ranking.assign(it->second.begin(), it->second.end());
    if (board == LEVELS_BOARD) {
        // After the players, so that a player is ahead of a rival with the same score.
        for (const auto& rival : rivals_) ranking.push_back({rival.id, BoardRow{rival.levelsFinished, rival.Profile(), {}}});
    }
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const auto& a, const auto& b) { return a.second.score > b.second.score; });
    // 0 means that the user is not on the board, which works because places start at 1.
    auto placeOf = [&](std::int64_t id) -> std::int64_t {
        for (std::size_t i = 0; i < ranking.size(); ++i) {
            if (ranking[i].first == id) return static_cast<std::int64_t>(i) + 1;
        }
        return 0;
    };
    auto row = [&](std::size_t index) {
        const auto& [id, r] = ranking[index];
        // A row without its own info shows the account's current profile. Rivals bring their
        // profile text with them.
        GameValue info = r.info.empty() && AccountLocked(id) ? ProfileLocked(id) : GameValue(r.info);
        return GameValue::Map({{"id", id},
                               {"place", static_cast<std::int64_t>(index) + 1},
                               {"score", r.score},
                               {"info", info},
                               {"customInfo", r.customInfo}});
    };
    GameValue reply = GameValue::Map({{"boardID", board}});
    if (request.type == "leaderboard.place") {
        reply.Set("place", placeOf(userId));
        reply.Set("period", period_.period);
        return Answer{"ok", reply};
    }
    if (request.type != "leaderboard.get") return Answer{UNKNOWN_REQUEST};
    // Bounded before any sum, so that no number a client sends can overflow one.
    const auto rows = static_cast<std::int64_t>(ranking.size());
    // A minPlace past the end becomes one after the last row, which gives an empty list.
    const std::int64_t minPlace = std::clamp<std::int64_t>(data.IntAt("minPlace", 1), 1, rows + 1);
    std::int64_t limit = data.IntAt("limit", 50);
    // Zero or less asks for the default of 50. With 12 rows, minPlace 10 and limit 5, the list
    // holds places 10, 11 and 12.
    if (limit <= 0) limit = 50;
    limit = std::min(limit, MAX_LEADERBOARD_ROWS);
    GameArray list;
    for (std::int64_t place = minPlace; place < minPlace + limit && place <= rows; ++place) {
        list.push_back(row(static_cast<std::size_t>(place - 1)));
    }
    reply.Set("list", list);
    if (data.BoolAt("getSelf")) {
        // The self row is left out when the user is not ranked. It is sent even if the list
        // already contains it.
        if (std::int64_t own = placeOf(userId)) reply.Set("self", row(static_cast<std::size_t>(own - 1)));
    }
    reply.Set("timeLeft", period_.timeLeftSeconds);
    reply.Set("period", period_.period);
    reply.Set("startTS", period_.startTS);
    reply.Set("endTS", period_.endTS);
    return Answer{"ok", reply};
}

// ---------------------------------------------------------------- settings and scripting

void GameServerCore::SetClientKey(std::string key) {
    Lock lock(mutex_);
    clientKey_ = std::move(key);
}

std::string GameServerCore::ClientKey() const {
    Lock lock(mutex_);
    return clientKey_;
}

// Applies to pushes made from now on, since MakePush puts the id in when it builds the message.
void GameServerCore::SetPushId(std::int64_t id) {
    Lock lock(mutex_);
    pushId_ = id;
}

void GameServerCore::SetClock(std::shared_ptr<Clock> clock) {
    Lock lock(mutex_);
    clock_ = std::move(clock);
}

void GameServerCore::SetPushChangesToOtherConnections(bool on) {
    Lock lock(mutex_);
    pushToOthers_ = on;
}

// Switching it off keeps the messages recorded so far, but the WaitFor methods then see no new
// ones.
void GameServerCore::SetRecording(bool on) {
    Lock lock(mutex_);
    recording_ = on;
}

// ---------------------------------------------------------------- lasting state

void GameServerCore::SetState(std::shared_ptr<GameState> state) {
    Lock lock(mutex_);
    state_ = std::move(state);
    // Changes noted for the former state must not be written into the new one, which replaces the
    // memory next. A null state leaves the memory as it is.
    pending_ = {};
    if (state_) LoadLocked();
}

bool GameServerCore::CommitLocked() {
    if (pending_.Empty()) return true;
    // Taken out before the attempt, so a batch that fails is not tried again with the next
    // request.
    StateRows changes = std::move(pending_);
    pending_ = {};
    // Without a state the changes live in memory only, which counts as success.
    if (!state_) return true;
    try {
        state_->Commit(changes);
        return true;
    } catch (const std::exception& e) {
        EngineLog::Error(std::string("[GameServerCore] a request's changes could not be kept and are undone: ") +
                         e.what());
    }
    try {
        // The memory already holds the refused changes; reading the state again is what undoes
        // them.
        LoadLocked();
    } catch (const std::exception& e) {
        EngineLog::Error(std::string("[GameServerCore] the state cannot be read back: ") + e.what());
    }
    // False even after a good reload, since the request's own changes are lost either way.
    return false;
}

// Replaces the memory with what the state holds. The connections are not touched, so users stay
// logged in across a reload.
void GameServerCore::LoadLocked() {
    // Loaded before anything is cleared: if this throws, the memory stays as it was.
    StateRows rows = state_->Load();
    std::map<std::int64_t, std::string> passwords;  // issued in this run; the state has their hashes only
    for (const auto& [id, account] : accounts_) passwords[id] = account.password;
    accounts_.clear();
    social_.clear();
    boards_.clear();
    champEntries_.clear();
    // Starts from the defaults, so that a state with few rows or none still gives a complete
    // setup.
    variables_ = defaultVariables_;
    championship_ = defaultChampionship_;
    round_ = {};
    // The settings come before the variables, because VARIABLES_LISTED_SETTING empties the list
    // and would otherwise wipe the stored ones too.
    for (const auto& row : rows.settings) {
        try {
            ApplySettingLocked(row.key, GameValue::Decode(row.value));
        } catch (const std::exception& e) {
            EngineLog::Error("[GameServerCore] the stored setting \"" + row.key + "\" does not decode and is left out: " +
                             e.what());
        }
    }
    for (auto& row : rows.accounts) {
        Account account;
        account.id = row.id;
        account.uid = row.uid;
        account.passwordHash = row.password;
        account.name = row.name;
        // A remembered password is carried over only if it still fits the stored hash. Otherwise
        // it stays empty, and Reset issues a new one when asked.
        if (auto known = passwords.find(row.id); known != passwords.end() && row.password.Matches(known->second)) {
            account.password = known->second;
        }
        // Raised where needed but not lowered, so ids handed out earlier in this run are not used
        // again.
        nextUserId_ = std::max(nextUserId_, row.id + 1);
        accounts_[row.id] = std::move(account);
    }
    // A value that does not decode costs that one row, not the whole load.
    auto decode = [](const ValueBytes& bytes, const std::string& what) -> std::optional<GameValue> {
        try {
            return GameValue::Decode(bytes);
        } catch (const std::exception& e) {
            EngineLog::Error("[GameServerCore] the stored value of " + what + " does not decode and is left out: " +
                             e.what());
            return std::nullopt;
        }
    };
    for (const auto& row : rows.attributes) {
        Account* account = AccountLocked(row.userId);
        auto value = decode(row.value, "attribute \"" + row.key + "\"");
        // The accounts must be loaded by now, since rows of users who are not among them are left
        // out.
        if (!account || !value) continue;
        account->attributes.emplace_back(row.key, std::move(*value));
    }
    for (const auto& row : rows.variables) {
        if (auto value = decode(row.value, "game variable \"" + row.key + "\"")) {
            // A stored value replaces the default in its place, which keeps the list order; other
            // keys go to the end.
            auto it = std::find_if(variables_.begin(), variables_.end(), [&](const auto& v) { return v.first == row.key; });
            if (it == variables_.end()) {
                variables_.emplace_back(row.key, std::move(*value));
            } else {
                it->second = std::move(*value);
            }
        }
    }
    for (const auto& row : rows.scores) boards_[row.board][row.userId] = BoardRow{row.score, row.info, row.customInfo};
    for (const auto& row : rows.championship) champEntries_[{row.round, row.userId}] = ChampEntry{row.points, row.finishedPlace};
    for (const auto& row : rows.socialLogins) social_[{row.provider, row.login}] = SocialLogin{row.token, row.userId};
    socialHandlers_->LoadClans(rows.clans);
}

void GameServerCore::KeepClans(std::vector<StoredClan> clans) {
    Lock lock(mutex_);
    for (auto& clan : clans) pending_.clans.push_back(std::move(clan));
    // The commit takes along whatever else is pending at this moment.
    CommitLocked();
}

// Notes the row as it stands now, so it has to be called after the account was changed. The row
// carries the hash of the password, not the password.
void GameServerCore::NoteAccountLocked(const Account& account) {
    pending_.accounts.push_back(StoredAccount{account.id, account.uid, account.passwordHash, account.name});
}

void GameServerCore::NoteScoreLocked(const std::string& board, std::int64_t userId) {
    // Copies the whole row from memory, so the score must be changed first. A missing row would be
    // created with default values.
    const BoardRow& row = boards_[board][userId];
    pending_.scores.push_back(StoredScore{board, userId, row.score, row.info, row.customInfo});
}

void GameServerCore::NoteChampionshipLocked(std::int64_t round, std::int64_t userId) {
    // Points and place travel together, so call this after either of them has changed.
    const ChampEntry& entry = champEntries_[{round, userId}];
    pending_.championship.push_back(StoredChampionshipEntry{round, userId, entry.points, entry.finishedPlace});
}

void GameServerCore::NoteSettingLocked(const std::string& key, const GameValue& value) {
    pending_.settings.push_back(StoredSetting{key, value.Encode()});
}

void GameServerCore::ApplySettingLocked(const std::string& key, const GameValue& value) {
    if (key == CHAMPIONSHIP_SETTING) {
        if (auto championship = ChampionshipFrom(value)) {
            championship_ = std::move(*championship);
        } else {
            EngineLog::Error("[GameServerCore] the stored championship rules are unreadable; the defaults stand");
        }
    } else if (key == ROUND_SETTING) {
        const std::int64_t round = value.IntAt("round");
        // Rounds count from 1; anything lower leaves round_ unset, and RotateLocked then starts
        // the first round.
        if (round > 0) round_ = {round, value.IntAt("startTS")};
    } else if (key == VARIABLES_LISTED_SETTING) {
        // Drops the defaults, so that the stored variables alone make up the list.
        if (value.AsBool().value_or(false)) variables_.clear();
    } else {
        EngineLog::Warning("[GameServerCore] a stored setting \"" + key + "\" of no use is left alone");
    }
}

void GameServerCore::NoteSocialLocked(const std::string& provider, const std::string& login) {
    const SocialLogin& social = social_[{provider, login}];
    pending_.socialLogins.push_back(StoredSocialLogin{provider, login, social.token, social.userId});
}

// Unlike the other Note methods this one also makes the change in memory, keeping the place of a
// known key and adding a new one at the end.
void GameServerCore::NoteVariableLocked(const std::string& key, const GameValue& value) {
    pending_.variables.push_back(StoredVariable{key, value.Encode()});
    for (auto& [k, v] : variables_) {
        if (k == key) {
            v = value;
            return;
        }
    }
    variables_.emplace_back(key, value);
}

Account GameServerCore::CreateAccount(std::string name) {
    Lock lock(mutex_);
    // Copied before the commit, because a failed one reloads the accounts and would leave a
    // reference dangling. The copy still has the plain password.
    Account account = NewAccountLocked(std::move(name));
    CommitLocked();
    return account;
}

// Returns a copy, which stays usable after the lock is released but does not follow later changes.
std::optional<Account> GameServerCore::FindAccount(std::int64_t userId) const {
    Lock lock(mutex_);
    const Account* account = AccountLocked(userId);
    return account ? std::optional<Account>(*account) : std::nullopt;
}

std::optional<Account> GameServerCore::FindAccountByUid(const std::string& uid) const {
    Lock lock(mutex_);
    for (const auto& [id, account] : accounts_) {
        if (account.uid == uid) return account;
    }
    return std::nullopt;
}

std::vector<Account> GameServerCore::Accounts() const {
    Lock lock(mutex_);
    std::vector<Account> out;
    for (const auto& [id, account] : accounts_) out.push_back(account);
    return out;
}

// Made from the server's side: it asks for no password and, unlike Bind, moves a login that
// belongs to another account.
void GameServerCore::BindSocialLogin(const std::string& provider, const std::string& login, const std::string& token,
                                     std::int64_t userId) {
    Lock lock(mutex_);
    social_[{provider, login}] = SocialLogin{HashOrNone(token), userId};
    NoteSocialLocked(provider, login);
    CommitLocked();
}

// 0 stands for nobody, whether the connection is unknown or has not logged in.
std::int64_t GameServerCore::LoggedInUser(int connection) const {
    Lock lock(mutex_);
    auto it = connections_.find(ResolveLocked(connection));
    return it == connections_.end() ? 0 : it->second.userId;
}

std::vector<int> GameServerCore::ConnectionsOf(std::int64_t userId) const {
    Lock lock(mutex_);
    std::vector<int> out;
    for (const auto& [connection, state] : connections_) {
        if (state.userId == userId) out.push_back(connection);
    }
    return out;
}

// The latest sender may have closed since, as ConnectionClosed does not reset it. Lookups then
// find no state.
int GameServerCore::ResolveLocked(int connection) const { return connection == 0 ? lastConnection_ : connection; }

// May write the attributes that clients cannot, does nothing for an unknown user and sends no
// push. ChangeAttributes is the one that tells the clients.
void GameServerCore::SetAttribute(std::int64_t userId, const std::string& key, GameValue value) {
    Lock lock(mutex_);
    if (Account* account = AccountLocked(userId)) SetAttributeLocked(*account, key, std::move(value));
    CommitLocked();
}

std::optional<GameValue> GameServerCore::Attribute(std::int64_t userId, const std::string& key) const {
    Lock lock(mutex_);
    const Account* account = AccountLocked(userId);
    if (!account) return std::nullopt;
    for (const auto& [k, v] : account->attributes) {
        if (k == key) return v;
    }
    return std::nullopt;
}

void GameServerCore::ChangeAttributes(std::int64_t userId, const GameMap& entries) {
    std::vector<CoreOutput> out;
    {
        Lock lock(mutex_);
        Account* account = AccountLocked(userId);
        if (!account) return;
        GameArray list;
        for (const auto& [key, val] : entries) {
            SetAttributeLocked(*account, key, val);
            list.push_back(KeyVal(key, val));
        }
        CommitLocked();
        GameValue push = MakePush("attr.changed", GameValue::Map({{"list", list}}));
        // Every connection of the user is told, whatever SetPushChangesToOtherConnections says,
        // because no request is waiting for a reply.
        for (const auto& [connection, state] : connections_) {
            if (state.userId == userId) out.push_back(CoreOutput::SendTo(connection, push));
        }
    }
    Deliver(std::move(out), true);
}

void GameServerCore::SetGameVariable(const std::string& key, GameValue value) {
    Lock lock(mutex_);
    NoteVariableLocked(key, value);
    CommitLocked();
}

void GameServerCore::ClearGameVariables() {
    Lock lock(mutex_);
    variables_.clear();
    pending_.clearVariables = true;
    // Writes still waiting belong to the list being cleared and would come back after it.
    pending_.variables.clear();
    // Keeps the defaults from returning at the next load, when the stored variables count as the
    // whole list.
    NoteSettingLocked(VARIABLES_LISTED_SETTING, GameValue(true));
    CommitLocked();
}

void GameServerCore::SetChampionship(Championship championship) {
    Lock lock(mutex_);
    // Brings the rules into the range that ChampionshipFrom accepts, since stored rules outside it
    // would be refused at the next load. The round itself goes on, so a new length moves its end.
    if (championship.lengthSeconds <= 0) championship.lengthSeconds = 1;
    championship.cooldownSeconds = std::max<std::int64_t>(0, championship.cooldownSeconds);
    championship_ = std::move(championship);
    NoteSettingLocked(CHAMPIONSHIP_SETTING, ChampionshipValue(championship_));
    CommitLocked();
}

// Asking may itself start a round, hence the commit.
ChampionshipRound GameServerCore::CurrentChampionshipRound() {
    Lock lock(mutex_);
    ChampionshipRound round = RotateLocked();
    CommitLocked();
    return round;
}

void GameServerCore::SetRivals(std::vector<Rival> rivals, std::size_t championshipBots) {
    Lock lock(mutex_);
    rivals_ = std::move(rivals);
    // Starts from the rules in force, so that length, cooldown and rewards stay and only the bots
    // change.
    Championship championship = championship_;
    championship.bots.clear();
    for (std::size_t i = 0; i < rivals_.size() && i < championshipBots; ++i) {
        const Rival& rival = rivals_[i];
        championship.bots.push_back({rival.id, rival.championshipStart, rival.Profile(), rival.championshipFinish});
    }
    // Locks the mutex a second time, which a recursive mutex allows. The bots are stored with the
    // rules; the rivals are kept in memory only.
    SetChampionship(std::move(championship));
}

Championship GameServerCore::ChampionshipSettings() const {
    Lock lock(mutex_);
    return championship_;
}

std::int64_t GameServerCore::ChampionshipPoints(std::int64_t userId) const {
    Lock lock(mutex_);
    // Reads the round that was current at the last rotation, since a const method cannot move on
    // to the next.
    auto it = champEntries_.find({round_.round, userId});
    return it == champEntries_.end() ? 0 : it->second.points;
}

void GameServerCore::SetLeaderboardScore(const std::string& board, std::int64_t userId, double score, std::string info,
                                         std::string customInfo) {
    Lock lock(mutex_);
    // Replaces the whole row, whereas "level.finished" adds to the score and keeps the info.
    boards_[board][userId] = BoardRow{score, std::move(info), std::move(customInfo)};
    NoteScoreLocked(board, userId);
    CommitLocked();
}

std::optional<double> GameServerCore::LeaderboardScore(const std::string& board, std::int64_t userId) const {
    Lock lock(mutex_);
    auto b = boards_.find(board);
    if (b == boards_.end()) return std::nullopt;
    auto r = b->second.find(userId);
    return r == b->second.end() ? std::nullopt : std::optional<double>(r->second.score);
}

void GameServerCore::SetLeaderboardPeriod(LeaderboardPeriod period) {
    Lock lock(mutex_);
    period_ = period;
}

bool GameServerCore::InRoom(int connection) const {
    Lock lock(mutex_);
    return socialHandlers_->InRoom(ResolveLocked(connection));
}

void GameServerCore::PushRoomDead(int connection) {
    GameValue push;
    {
        Lock lock(mutex_);
        // Connection 0 is resolved once, so the room is forgotten for the same connection that
        // gets the push, even if another one sends a message in between.
        connection = ResolveLocked(connection);
        socialHandlers_->ForgetRoom(connection);
        push = MakePush("room.dead");
    }
    Deliver({CoreOutput::SendTo(connection, std::move(push))}, true);
}

GameValue GameServerCore::MakePush(const std::string& type, GameValue data) const {
    // Callers may hold the mutex already or not, and the recursive lock suits both. Replies and
    // pushes share one shape and differ in the id, which here is the one from SetPushId.
    Lock lock(mutex_);
    return Reply(type, GameValue(pushId_), data, "ok");
}

void GameServerCore::Push(GameValue message, int connection) {
    Deliver({CoreOutput::SendTo(connection, std::move(message))}, true);
}

void GameServerCore::CloseConnection(int connection, std::uint16_t code, std::string reason) {
    Deliver({CoreOutput::CloseOf(connection, code, std::move(reason))}, true);
}

void GameServerCore::DropConnection(int connection) {
    Deliver({CoreOutput::DropOf(connection)}, true);
}

// The hook runs with the mutex held. It may call back into the core on its own thread, but other
// threads wait until it returns. An empty hook restores the normal handling.
void GameServerCore::SetRequestHook(RequestHook hook) {
    Lock lock(mutex_);
    requestHook_ = std::move(hook);
}

// Recorded as replies rather than pushes, for answers that a caller sends outside Handle.
void GameServerCore::Send(std::vector<CoreOutput> outputs) { Deliver(std::move(outputs), false); }

void GameServerCore::SetTypeHandler(const std::string& type, TypeHandler handler) {
    Lock lock(mutex_);
    if (handler) {
        typeHandlers_[type] = std::move(handler);
    } else {
        // Without a handler the built-in answer for the type applies again.
        typeHandlers_.erase(type);
    }
}

// ---------------------------------------------------------------- records

std::vector<ReceivedMessage> GameServerCore::Received() const {
    Lock lock(mutex_);
    return received_;
}

std::vector<ReceivedMessage> GameServerCore::ReceivedOfType(const std::string& type) const {
    Lock lock(mutex_);
    std::vector<ReceivedMessage> out;
    for (const auto& m : received_) {
        if (m.Type() == type) out.push_back(m);
    }
    return out;
}

std::optional<ReceivedMessage> GameServerCore::LastOfType(const std::string& type) const {
    Lock lock(mutex_);
    // Searched from the end, so the newest match is found first.
    for (auto it = received_.rbegin(); it != received_.rend(); ++it) {
        if (it->Type() == type) return *it;
    }
    return std::nullopt;
}

std::vector<SentMessage> GameServerCore::Sent() const {
    Lock lock(mutex_);
    return sent_;
}

// Messages recorded before the call count too, and false means that the time ran out. Do not call
// it from a hook or type handler: that thread already holds the mutex, and the wait gives up one
// level of it only, so no other thread could deliver a message.
bool GameServerCore::WaitForReceived(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
}

bool GameServerCore::WaitForType(const std::string& type, std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
        // Counted afresh at each wake-up, because messages of other types wake it as well.
        return static_cast<std::size_t>(std::count_if(received_.begin(), received_.end(),
                                                      [&](const auto& m) { return m.Type() == type; })) >= count;
    });
}

}  // namespace Corvel::Server
