/*
 * Plays the game server in memory: Handle records a message, HandleLocked unpacks it and applies a
 * scripted fault, Dispatch picks the handler by type, and the resulting outputs go back to the
 * caller. Messages that answer no request, and replies held back earlier, leave through Deliver
 * and the sink instead. One recursive mutex guards the whole state, because handlers call public
 * methods such as MakePush that lock it again. Methods ending in "Locked" expect it to be held
 * already. Each recorded message signals changed_, which wakes the waiting methods at the end.
 */
#include "tests/peers/GameServerCore.h"

#include "platform/runtime/Clock.h"
#include "tests/peers/SocialHandlers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Corvel::Peers {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Attributes only the server writes.
const std::set<std::string> READ_ONLY_ATTRIBUTES = {"regTS", "champTourStartTS", "champTourUpdateTS"};
// Attributes "attr.getPublic" shows of another player.
const std::vector<std::string> PUBLIC_ATTRIBUTES = {"currentLevel", "trueLevel", "avatarID", "facebookBlob"};
// The board on which each "level.finished" action adds one to the player's score.
const char* const LEVELS_BOARD = "levelsFinished";

// The types a connection may send before it has logged in, provided the client key is right.
bool IsAuthType(const std::string& type) {
    return type == "user.login" || type == "auth.register" || type == "auth.reset" || type == "auth.exists" ||
           type == "auth.bind";
}

// With a start position of 0, rfind can match at the beginning of the text and nowhere else.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Each byte takes one draw and gives two digits, so 8 bytes make 16 characters.
std::string Hex(std::mt19937_64& random, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        char buf[3];
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(random() & 0xFF));
        out += buf;
    }
    return out;
}

// Empty text counts as blank. The unsigned char matters because isspace is undefined for negative
// values.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// The entry shape shared by attribute lists, game variables and "attr.changed" pushes.
GameValue KeyVal(const std::string& key, const GameValue& val) { return GameValue::Map({{"key", key}, {"val", val}}); }

// Copies the listed request fields that were given into the reply.
void Echo(const GameValue& from, GameValue& to, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (const GameValue* v = from.Find(key)) to.Set(key, *v);
    }
}

}  // namespace

// The generator is seeded anew for each server, so account credentials differ between runs. The
// social handlers get this core and its mutex, so that both work under one lock.
GameServerCore::GameServerCore()
    : random_(std::random_device{}()), socialHandlers_(std::make_unique<SocialHandlers>(*this, mutex_)) {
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
    for (const auto& [key, value] : variables) variables_.emplace_back(key, value);
    // With these defaults a player with 0 points stands behind all four bots, at place 5, and
    // "champ.finish" pays rewardsByPlace[4], which is 50.
    championship_.bots = {
        {9001, 40, R"({"name":"Ava"})"},
        {9002, 25, R"({"name":"Ben"})"},
        {9003, 10, R"({"name":"Cleo"})"},
        {9004, 3, R"({"name":"Dan"})"},
    };
    championship_.rewardsByPlace = {1000, 500, 250, 100, 50};
}

// Defined in this file because the unique_ptr needs the complete SocialHandlers type to delete it.
GameServerCore::~GameServerCore() = default;

// ---------------------------------------------------------------- transport side

void GameServerCore::SetSink(Sink sink) {
    Lock lock(mutex_);
    sink_ = std::move(sink);
}

std::vector<CoreOutput> GameServerCore::Handle(ReceivedMessage message) {
    Lock lock(mutex_);
    // The message is recorded before it is handled, so it counts as received even when a fault
    // swallows it or no reply follows. A waiting test wakes only after the mutex is free again, so
    // by then it also sees what the request changed.
    received_.push_back(message);
    changed_.notify_all();
    std::vector<CoreOutput> out = HandleLocked(message);
    // An output for another connection than the sender's is recorded as a push, for example
    // "attr.changed" sent to the same user's second connection.
    for (const auto& output : out) RecordLocked(output, output.connection != message.connection);
    return out;
}

// Puts the message in the received record and wakes the waiters; no handler runs and no reply is
// made.
void GameServerCore::RecordUndecoded(ReceivedMessage message) {
    Lock lock(mutex_);
    received_.push_back(std::move(message));
    changed_.notify_all();
}

// The flag comes from the connection's login, so it is false for a connection that has sent
// nothing. Connection 0 stands for the last one that sent a message.
bool GameServerCore::CanPack(int connection) const {
    Lock lock(mutex_);
    auto it = connections_.find(ResolveLocked(connection));
    return it != connections_.end() && it->second.canPack;
}

void GameServerCore::RecordLocked(const CoreOutput& output, bool push) {
    // Closes and drops carry no message and stay out of the sent record.
    if (output.kind != CoreOutput::Kind::Send) return;
    sent_.push_back(SentMessage{output.connection, std::chrono::steady_clock::now(), output.message, push});
    changed_.notify_all();
}

// Records the outputs under the lock, then calls a copy of the sink after this lock is released,
// so that the transport can take its own locks or call back into the core. Callers that hold the
// mutex themselves should leave their block first, as ChangeAttributes does. Without a sink the
// messages are still recorded.
void GameServerCore::Deliver(std::vector<CoreOutput> outputs, bool push) {
    Sink sink;
    {
        Lock lock(mutex_);
        for (const auto& output : outputs) RecordLocked(output, push);
        sink = sink_;
    }
    if (sink && !outputs.empty()) sink(std::move(outputs));
}

// Replies and pushes share this shape; a reply repeats the request's type and id so that the
// client can match it.
GameValue GameServerCore::Envelope(const std::string& type, const GameValue& id, const GameValue& data,
                                   const std::string& errorCode) const {
    return GameValue::Map({{"t", type}, {"id", id}, {"data", data}, {"errorCode", errorCode}});
}

std::vector<CoreOutput> GameServerCore::HandleLocked(const ReceivedMessage& message) {
    if (!message.message.IsMap()) return {};
    Request request;
    request.connection = message.connection;
    // Remembered so that connection 0 in the test methods can mean the one that spoke last.
    if (message.connection > 0) lastConnection_ = message.connection;
    request.type = message.message.StringAt("t");
    if (request.type.empty()) return {};  // nothing a reply could name
    const GameValue* id = message.message.Find("id");
    // A request without an id is answered with id 0.
    request.id = id ? *id : GameValue(0);
    const GameValue* data = message.message.Find("data");
    // Missing data, or data that is not a map, becomes an empty map, so handlers can look up
    // fields without checking the container.
    request.data = data && data->IsMap() ? *data : GameValue::Map();

    // The fault is taken before the request is dispatched. ErrorCode, Close and Drop return at
    // once and the request changes nothing; the other kinds let it run and only spoil its answer.
    std::optional<Fault> fault = TakeFault(request.type, request.data);
    if (fault) {
        switch (fault->kind) {
            case FaultKind::ErrorCode:
                return {CoreOutput::SendTo(request.connection,
                                           Envelope(request.type, request.id, GameValue::Map(), fault->errorCode))};
            case FaultKind::Close:
                return {CoreOutput::CloseOf(request.connection, fault->closeCode, fault->closeReason)};
            case FaultKind::Drop:
                return {CoreOutput::DropOf(request.connection)};
            default:
                break;
        }
    }

    Answer answer = Dispatch(request);
    std::vector<CoreOutput> out;
    if (answer.answer) {
        GameValue reply = Envelope(request.type, request.id, answer.data, answer.errorCode);
        CoreOutput output = CoreOutput::SendTo(request.connection, std::move(reply));
        if (!fault) {
            out.push_back(std::move(output));
        } else if (fault->kind == FaultKind::Hold) {
            // The finished reply waits here until ReleaseHeld. It is not in the output list, so it
            // enters the sent record only when it is released.
            held_.push_back(Held{request.type, std::move(output)});
        } else if (fault->kind == FaultKind::WrongType) {
            output.message.Set("t", fault->wrongType);
            out.push_back(std::move(output));
        } else if (fault->kind == FaultKind::ZeroId) {
            output.message.Set("id", 0);
            out.push_back(std::move(output));
        }
        // NoReply: the request took effect, the answer is lost.
    }
    // Extra messages go out after the reply, and also when the reply itself is held, lost or not
    // wanted.
    for (auto& extra : answer.extra) out.push_back(std::move(extra));
    return out;
}

// Takes the first fault queued for the type that fits the request. A fault with an action id is
// passed over, and kept, when the request carries another "actionID"; one without an action id
// fits any request of the type.
std::optional<Fault> GameServerCore::TakeFault(const std::string& type, const GameValue& data) {
    auto it = faults_.find(type);
    if (it == faults_.end()) return std::nullopt;
    auto& queue = it->second;
    for (auto f = queue.begin(); f != queue.end(); ++f) {
        if (!f->actionId.empty() && f->actionId != data.StringAt("actionID")) continue;
        Fault taken = *f;
        // The copy above is what gets returned, because erasing ends the life of the queue entry.
        // A fault with times 2 drops to 1 on the first request and is removed on the second.
        if (--f->times <= 0) queue.erase(f);
        // Erasing the map entry also destroys the queue that the reference names, so nothing may
        // touch it after this.
        if (queue.empty()) faults_.erase(it);
        return taken;
    }
    return std::nullopt;
}

// Brings the replies of custom type handlers and of the social handlers into the form the built-in
// handlers return.
GameServerCore::Answer GameServerCore::FromReply(TypeReply reply) {
    Answer answer{std::move(reply.errorCode), std::move(reply.data), reply.answer};
    answer.extra = std::move(reply.extra);
    return answer;
}

// The order of the checks is the rule here: a custom handler comes before everything, even the key
// and login checks, then the auth types, then the login check, then the types that need a user.
GameServerCore::Answer GameServerCore::Dispatch(const Request& request) {
    auto custom = typeHandlers_.find(request.type);
    // The lookup creates the state on a connection's first request; a userId of 0 means that it is
    // not logged in.
    ConnectionState& state = connections_[request.connection];
    if (custom != typeHandlers_.end()) {
        // Runs a copy, so a handler may replace or remove itself through SetTypeHandler without
        // destroying the function that is still running.
        TypeHandler handler = custom->second;
        return FromReply(handler(request.connection, state.userId, request.data));
    }
    // Never answered, so it is not refused before a login either.
    if (request.type == "room.leave") {
        return FromReply(socialHandlers_->Answer(request.type, request.connection, state.userId, request.data));
    }
    if (IsAuthType(request.type)) {
        const GameValue* ckey = request.data.Find("ckey");
        bool keyGiven = ckey != nullptr;
        bool keyRight = keyGiven && ckey->AsString() == clientKey_;
        // Before login the right key is required. After login it may be left out, but a wrong one
        // is still refused.
        if ((state.userId == 0 && !keyRight) || (keyGiven && !keyRight)) return Answer{INVALID_CLIENT_KEY};
        if (request.type == "user.login") return Login(request);
        if (request.type == "auth.register") return Register(request);
        if (request.type == "auth.reset") return Reset(request);
        if (request.type == "auth.exists") return Exists(request);
        // What is left here is "auth.bind"; a type added to IsAuthType without its own line above
        // would end up in Bind too.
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
    // A user for whom no trees were set gets a default entry, which this lookup also stores.
    if (request.type == "logic.get") return Answer{"ok", GameValue::Map({{"logic", logicTrees_[userId]}})};
    // Confirms the variable's name and leaves the stored trees as they are; a test that wants a
    // new value sets the trees again.
    if (request.type == "logic.incVar") return Answer{"ok", GameValue::Map({{"name", request.data.StringAt("name")}})};
    return Answer{UNKNOWN_REQUEST};
}

void GameServerCore::SetLogicTrees(std::int64_t userId, GameArray trees) {
    std::lock_guard lock(mutex_);
    logicTrees_[userId] = std::move(trees);
}

// Builds a tree with a single node; its vars are meant to come from LogicVar.
GameValue GameServerCore::LogicTree(std::int64_t treeId, std::int64_t nodeId, GameArray vars) {
    return GameValue::Map({{"id", treeId}, {"node", GameValue::Map({{"id", nodeId}, {"vars", std::move(vars)}})}});
}

GameValue GameServerCore::LogicVar(std::string name, std::string type, std::int64_t value, std::int64_t maxValue) {
    return GameValue::Map({{"name", std::move(name)}, {"type", std::move(type)}, {"value", value}, {"maxValue", maxValue}});
}

void GameServerCore::PushLogicExitNode(std::int64_t nodeId, GameArray results, int connection) {
    Push(MakePush("logic.exitNode", GameValue::Map({{"id", nodeId}, {"results", std::move(results)}})), connection);
}

// ---------------------------------------------------------------- accounts

GameServerCore::Answer GameServerCore::Login(const Request& request) {
    ConnectionState& state = connections_[request.connection];
    // A second login on the same connection keeps the current user, and the credentials sent with
    // it are not looked at.
    if (state.userId != 0) {
        const Account* account = AccountLocked(state.userId);
        return Answer{"alreadyLoggedIn", GameValue::Map({{"id", state.userId},
                                                         {"name", account ? account->name : std::string()},
                                                         {"connectionID", state.connectionId}})};
    }
    std::string login = request.data.StringAt("login");
    std::string auth = request.data.StringAt("auth");
    // Accounts are keyed by user id, so finding one by its device uid takes a scan.
    auto it = std::find_if(accounts_.begin(), accounts_.end(), [&](const auto& a) { return a.second.uid == login; });
    if (login.empty() || it == accounts_.end()) return Answer{"noSuchUser"};
    if (it->second.password != auth) return Answer{WRONG_PASSWORD};
    state.userId = it->second.id;
    state.canPack = request.data.BoolAt("flagCanPack");
    // Each successful login draws a new number, so the id tells two logins of the same user apart.
    state.connectionId = "conn-" + std::to_string(++connectionIds_);
    return Answer{"ok", GameValue::Map({{"id", it->second.id}, {"name", it->second.name},
                                        {"connectionID", state.connectionId}})};
}

// Creates a nameless account and returns its credentials. The connection is not logged in by this;
// the client has to send "user.login" with them.
GameServerCore::Answer GameServerCore::Register(const Request&) {
    Account& account = NewAccountLocked({});
    return Answer{"ok", GameValue::Map({{"uid", account.uid}, {"password", account.password}, {"id", account.id}})};
}

GameServerCore::Answer GameServerCore::Reset(const Request& request) {
    auto it = social_.find({request.data.StringAt("provider"), request.data.StringAt("login")});
    if (it == social_.end()) return Answer{NO_SUCH_AUTH};
    // A binding stored with an empty token accepts whatever token the request carries.
    if (!it->second.token.empty() && it->second.token != request.data.StringAt("auth")) return Answer{"wrongToken"};
    const Account* account = AccountLocked(it->second.userId);
    // BindSocialLogin does not check its user id, so a binding may point to no account; that is
    // answered like a missing binding.
    if (!account) return Answer{NO_SUCH_AUTH};
    return Answer{"ok", GameValue::Map({{"uid", account->uid}, {"password", account->password}})};
}

GameServerCore::Answer GameServerCore::Exists(const Request& request) {
    auto it = social_.find({request.data.StringAt("provider"), request.data.StringAt("login")});
    const Account* account = it == social_.end() ? nullptr : AccountLocked(it->second.userId);
    if (!account) return Answer{NO_SUCH_AUTH};
    // Tells the client whether the social login belongs to the account it already uses. The token
    // is not compared here, unlike in Reset.
    bool same = request.data.IntAt("userID") == account->id;
    return Answer{"ok", GameValue::Map({{"isSame", same}, {"name", account->name}})};
}

// Proves ownership by the device uid and password in the request, not by who is logged in on the
// connection.
GameServerCore::Answer GameServerCore::Bind(const Request& request) {
    std::string uid = request.data.StringAt("loginInt");
    auto it = std::find_if(accounts_.begin(), accounts_.end(), [&](const auto& a) { return a.second.uid == uid; });
    if (uid.empty() || it == accounts_.end()) return Answer{"noSuchUser"};
    if (it->second.password != request.data.StringAt("authInt")) return Answer{WRONG_PASSWORD};
    std::string provider = request.data.StringAt("provider");
    std::string login = request.data.StringAt("login");
    if (provider.empty() || login.empty()) return Answer{INVALID_DATA};
    auto existing = social_.find({provider, login});
    // A login bound to another user is refused; binding it again to the same user just replaces
    // the token.
    if (existing != social_.end() && existing->second.userId != it->second.id) return Answer{ALREADY_BOUND};
    social_[{provider, login}] = SocialLogin{request.data.StringAt("auth"), it->second.id};
    return Answer{};
}

// The uid is "dev-" and 16 hex digits, the password 32 hex digits. The caller gets a reference to
// the stored account, not to the local one.
Account& GameServerCore::NewAccountLocked(std::string name) {
    Account account;
    account.id = nextUserId_++;
    account.uid = "dev-" + Hex(random_, 8);
    account.password = Hex(random_, 16);
    account.name = std::move(name);
    account.attributes.emplace_back("regTS", GameValue(NowSecondsLocked()));
    // std::move is only a cast here, so the id is still intact when it is read as the key; the
    // contents move in the assignment itself.
    return accounts_[account.id] = std::move(account);
}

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
    // Without a clock from the test, the default one gives the time.
    auto clock = clock_ ? clock_ : Clock::Default();
    // The cast cuts off fractions, so 12.9 seconds become 12.
    return std::chrono::duration_cast<std::chrono::seconds>(clock->UtcNow().time_since_epoch()).count();
}

// ---------------------------------------------------------------- attributes

void GameServerCore::SetAttributeLocked(Account& account, const std::string& key, GameValue value) {
    // An overwritten key keeps its place and a new one goes to the end, so lists show attributes
    // in the order in which they were first set.
    for (auto& [k, v] : account.attributes) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    account.attributes.emplace_back(key, std::move(value));
}

// Finds whom a read is about: by "userID", else by "login" with a provider, else by "login" as a
// device uid, else the caller. The result is -1 when the named user does not exist; an unknown
// "userID" does not fall back to the login.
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

    // A null filter lists everything. With a filter, entries still come in stored order, and
    // wanted keys that the account lacks are left out.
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
        // Both failures, -1 from the search and an account that is not there, end in "noSuchUser".
        std::int64_t target = TargetUserLocked(data, userId);
        const Account* account = target > 0 ? AccountLocked(target) : nullptr;
        if (!account) return Answer{"noSuchUser"};
        if (type == "attr.getPublic") return Answer{"ok", GameValue::Map({{"data", list(*account, &PUBLIC_ATTRIBUTES)}})};
        if (type == "attr.get") {
            const GameValue* key = data.Find("key");
            if (!key || !key->IsString()) return Answer{INVALID_DATA};
            GameValue reply = GameValue::Map({{"key", *key}});
            Echo(data, reply, {"login", "provider", "userID"});
            // Stays a default value when the account lacks the key, and the reply is still "ok".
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
            // One key that is not a string refuses the whole list.
            if (!k.IsString()) return Answer{INVALID_DATA};
            wanted.push_back(*k.AsString());
        }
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
    // Checks one entry and gives nothing back if it cannot be applied. "inc" and "dec" need an
    // integer "val", while a "set" without "val" stores a default value.
    auto read = [&](const GameValue& entry, std::string action) -> std::optional<Change> {
        const GameValue* key = entry.Find("key");
        if (!key || !key->IsString() || key->AsString()->empty()) return std::nullopt;
        if (READ_ONLY_ATTRIBUTES.count(*key->AsString())) return std::nullopt;
        const GameValue* val = entry.Find("val");
        if (action != "set" && (!val || !val->AsInt())) return std::nullopt;
        return Change{*key->AsString(), action, val ? *val : GameValue()};
    };
    std::string readOnlyKey = data.StringAt("key");
    if (type == "attr.set" || type == "attr.inc" || type == "attr.dec") {
        // Tested before read, which would also reject the key but could only lead to INVALID_DATA.
        if (READ_ONLY_ATTRIBUTES.count(readOnlyKey)) return Answer{READ_ONLY};
        auto change = read(data, type == "attr.set" ? "set" : type == "attr.inc" ? "inc" : "dec");
        if (!change) return Answer{INVALID_DATA};
        changes.push_back(*change);
    } else if (type == "attr.setMulti") {
        const GameArray* entries = data.Find("data") ? data.Find("data")->AsArray() : nullptr;
        if (!entries) return Answer{INVALID_DATA};
        for (const auto& entry : *entries) {
            std::string action = entry.StringAt("action");
            // An entry without an action is a plain set.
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
    // Turns each step into a final value before anything is written. With 5 stored, "dec" by 2
    // becomes 3; a missing or nil attribute counts as 0, so "inc" by 4 gives 4.
    for (auto& change : changes) {
        if (change.action == "set") continue;
        std::int64_t current = 0;
        for (const auto& [k, v] : self->attributes) {
            if (k == change.key) {
                // A stored value that is neither nil nor an integer cannot be counted on, and
                // returning here still leaves the account unchanged.
                if (!v.IsNil() && !v.AsInt()) return Answer{INVALID_DATA};
                current = v.AsInt().value_or(0);
            }
        }
        std::int64_t step = *change.val.AsInt();
        change.val = GameValue(change.action == "inc" ? current + step : current - step);
    }

    // From here on nothing can be refused. The applied list holds final values, so the reply to an
    // "inc" carries the new total and not the step.
    GameArray applied;
    for (const auto& change : changes) {
        SetAttributeLocked(*self, change.key, change.val);
        applied.push_back(KeyVal(change.key, change.val));
    }
    Answer answer;
    if (type == "attr.setMulti") {
        answer.data = GameValue::Map({{"data", applied}});
    } else {
        // The single-key types have put exactly one change in the list, so index 0 exists.
        answer.data = GameValue::Map({{"key", changes[0].key}, {"val", changes[0].val}});
    }
    if (pushToOthers_) {
        for (const auto& [connection, state] : connections_) {
            // The sender learns the result from its reply; the same user's other connections get
            // it as a push.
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

// The text shown beside a player in tables: the stored "facebookBlob" if it is a string, else a
// map with just the name, and "{}" for an unknown user.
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
        boards_[LEVELS_BOARD][userId].score += 1;
        return Answer{"ok", reply};
    }
    if (actionId == "game.finish") {
        const GameValue* points = data.Find("points");
        if (!points || !points->AsInt()) return Answer{INVALID_DATA};
        // Points add up over games: finishing with 30 and then 12 leaves 42 for the table.
        champPoints_[userId] += *points->AsInt();
        return Answer{"ok", reply};
    }
    if (actionId == "user.setName") {
        const GameValue* name = data.Find("name");
        if (!name || !name->IsString() || Blank(*name->AsString())) return Answer{INVALID_NAME};
        account->name = *name->AsString();
        return Answer{"ok", reply};
    }
    // The actions below share the table, so any other id has to be turned away before it is built.
    if (actionId != "champ.get" && actionId != "champ.finish") return Answer{UNKNOWN_ACTION};

    // The table: the bots and the player (id 0), by points; the player first among equals.
    struct Row {
        std::int64_t id;
        std::int64_t points;
        GameValue info;
    };
    std::vector<Row> rows{{0, champPoints_[userId], ProfileLocked(userId)}};
    for (const auto& bot : championship_.bots) rows.push_back({bot.id, bot.points, GameValue(bot.info)});
    // The player's row was put in first and the sort is stable, which settles ties. With 25 points
    // against bots at 40, 25, 10 and 3, the player comes second.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.points > b.points; });
    // The loop ends because the player's row, id 0, is in the table.
    std::int64_t place = 1;
    while (rows[place - 1].id != 0) ++place;

    auto finished = champFinishedPlace_.find(userId);
    if (actionId == "champ.finish") {
        // The championship can be finished once; SetChampionship clears the record and allows it
        // again.
        if (finished != champFinishedPlace_.end()) return Answer{ALREADY_FINISHED};
        const auto& rewards = championship_.rewardsByPlace;
        // Places count from 1 and the list from 0: with the default rewards place 2 pays entry 1,
        // which is 500, and a place beyond the list pays 0.
        std::int64_t reward = place <= static_cast<std::int64_t>(rewards.size()) ? rewards[place - 1] : 0;
        champFinishedPlace_[userId] = place;
        reply.Set("reward", reward);
        reply.Set("place", place);
        return Answer{"ok", reply};
    }
    GameArray players;
    // The infos do not run parallel to the players: the player's own comes first, then the bots'
    // in table order.
    GameArray infos{rows[place - 1].info};
    for (const auto& row : rows) {
        players.push_back(GameValue::Map({{"id", row.id}, {"pts", row.points}}));
        if (row.id != 0) infos.push_back(row.info);
    }
    // After the finish the reply keeps the place recorded then, even if later games change the
    // points and the order of the rows.
    bool done = finished != champFinishedPlace_.end();
    reply.Set("state", done ? 3 : championship_.state);
    reply.Set("place", done ? finished->second : place);
    reply.Set("timeLeft", championship_.timeLeftSeconds);
    reply.Set("players", players);
    reply.Set("infos", infos);
    return Answer{"ok", reply};
}

GameServerCore::Answer GameServerCore::Leaderboard(const Request& request, std::int64_t userId) {
    const GameValue& data = request.data;
    const GameValue* boardId = data.Find("boardID");
    if (!boardId || !boardId->IsString()) return Answer{INVALID_DATA};
    const std::string board = *boardId->AsString();
    std::vector<std::pair<std::int64_t, BoardRow>> ranking;
    // A board without scores gives an empty ranking, not an error.
    if (auto it = boards_.find(board); it != boards_.end()) ranking.assign(it->second.begin(), it->second.end());
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const auto& a, const auto& b) { return a.second.score > b.second.score; });
    // Places count from 1, which leaves 0 to mean that the user is not on the board.
    auto placeOf = [&](std::int64_t id) -> std::int64_t {
        for (std::size_t i = 0; i < ranking.size(); ++i) {
            if (ranking[i].first == id) return static_cast<std::int64_t>(i) + 1;
        }
        return 0;
    };
    auto row = [&](std::size_t index) {
        const auto& [id, r] = ranking[index];
        // Stored info wins. A row without it shows the account's profile, and one without an
        // account shows the empty text.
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
    std::int64_t minPlace = std::max<std::int64_t>(1, data.IntAt("minPlace", 1));
    std::int64_t limit = data.IntAt("limit", 50);
    if (limit <= 0) limit = 50;
    GameArray list;
    // Stops at the page limit or the end of the ranking, whichever comes first: minPlace 3 and
    // limit 2 on ten rows give places 3 and 4.
    for (std::int64_t place = minPlace; place < minPlace + limit && place <= static_cast<std::int64_t>(ranking.size());
         ++place) {
        list.push_back(row(static_cast<std::size_t>(place - 1)));
    }
    reply.Set("list", list);
    if (data.BoolAt("getSelf")) {
        // The player's own row is added even when it lies outside the page, and left out when the
        // player has no score.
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

// Sets the id that MakePush puts in each push from now on; messages already built keep theirs.
void GameServerCore::SetPushId(std::int64_t id) {
    Lock lock(mutex_);
    pushId_ = id;
}

// A null clock brings back the default one.
void GameServerCore::SetClock(std::shared_ptr<Clock> clock) {
    Lock lock(mutex_);
    clock_ = std::move(clock);
}

// Concerns changes that come from a client request; ChangeAttributes pushes whatever this is set
// to.
void GameServerCore::SetPushChangesToOtherConnections(bool on) {
    Lock lock(mutex_);
    pushToOthers_ = on;
}

// Returns a copy, so later changes to the account do not show in it; FindAccount fetches the
// current state.
Account GameServerCore::CreateAccount(std::string name) {
    Lock lock(mutex_);
    return NewAccountLocked(std::move(name));
}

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

// Stores the binding without any of the checks in Bind: it takes over a login bound to another
// user and accepts an unknown user id.
void GameServerCore::BindSocialLogin(const std::string& provider, const std::string& login, const std::string& token,
                                     std::int64_t userId) {
    Lock lock(mutex_);
    social_[{provider, login}] = SocialLogin{token, userId};
}

std::int64_t GameServerCore::LoggedInUser(int connection) const {
    Lock lock(mutex_);
    auto it = connections_.find(ResolveLocked(connection));
    // An unknown connection and one that has not logged in both give 0.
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

int GameServerCore::ResolveLocked(int connection) const { return connection == 0 ? lastConnection_ : connection; }

// Sets the value without telling any client, and may write the keys that clients cannot. An
// unknown user is ignored.
void GameServerCore::SetAttribute(std::int64_t userId, const std::string& key, GameValue value) {
    Lock lock(mutex_);
    if (Account* account = AccountLocked(userId)) SetAttributeLocked(*account, key, std::move(value));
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

// Changes the values as if the server had decided it: every connection logged in as the user gets
// one "attr.changed" with all entries. The outputs are collected under the lock and delivered
// after it is released.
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
        GameValue push = MakePush("attr.changed", GameValue::Map({{"list", list}}));
        for (const auto& [connection, state] : connections_) {
            if (state.userId == userId) out.push_back(CoreOutput::SendTo(connection, push));
        }
    }
    Deliver(std::move(out), true);
}

void GameServerCore::SetGameVariable(const std::string& key, GameValue value) {
    Lock lock(mutex_);
    for (auto& [k, v] : variables_) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    variables_.emplace_back(key, std::move(value));
}

void GameServerCore::ClearGameVariables() {
    Lock lock(mutex_);
    variables_.clear();
}

void GameServerCore::SetChampionship(Championship championship) {
    Lock lock(mutex_);
    championship_ = std::move(championship);
    // Players may finish again in the new championship, but the points they have collected stay.
    champFinishedPlace_.clear();
}

std::int64_t GameServerCore::ChampionshipPoints(std::int64_t userId) const {
    Lock lock(mutex_);
    auto it = champPoints_.find(userId);
    return it == champPoints_.end() ? 0 : it->second;
}

void GameServerCore::SetLeaderboardScore(const std::string& board, std::int64_t userId, double score, std::string info,
                                         std::string customInfo) {
    Lock lock(mutex_);
    boards_[board][userId] = BoardRow{score, std::move(info), std::move(customInfo)};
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
        // Resolved once under the lock, so that the room is forgotten for the same connection that
        // gets the push, even if another one speaks in between.
        connection = ResolveLocked(connection);
        socialHandlers_->ForgetRoom(connection);
        push = MakePush("room.dead");
    }
    Deliver({CoreOutput::SendTo(connection, std::move(push))}, true);
}

// Locks for itself because tests call it directly; from inside a handler the recursive mutex lets
// it lock again.
GameValue GameServerCore::MakePush(const std::string& type, GameValue data) const {
    Lock lock(mutex_);
    return Envelope(type, GameValue(pushId_), data, "ok");
}

// The connection is passed on as given, so a 0 reaches the sent record and the sink unresolved.
void GameServerCore::Push(GameValue message, int connection) {
    Deliver({CoreOutput::SendTo(connection, std::move(message))}, true);
}

void GameServerCore::CloseConnection(int connection, std::uint16_t code, std::string reason) {
    Deliver({CoreOutput::CloseOf(connection, code, std::move(reason))}, true);
}

void GameServerCore::DropConnection(int connection) {
    Deliver({CoreOutput::DropOf(connection)}, true);
}

void GameServerCore::AddFault(const std::string& type, Fault fault) {
    // TakeFault counts down after use, so without this check a fault with 0 times would still
    // strike once.
    if (fault.times <= 0) return;
    Lock lock(mutex_);
    faults_[type].push_back(std::move(fault));
}

void GameServerCore::AnswerWithCode(const std::string& type, const std::string& errorCode, int times) {
    AddFault(type, Fault::Code(errorCode, times));
}

void GameServerCore::HoldReplies(const std::string& type, int times) { AddFault(type, Fault::Of(FaultKind::Hold, times)); }

// Replies already held back are not touched; they wait for ReleaseHeld.
void GameServerCore::ClearFaults() {
    Lock lock(mutex_);
    faults_.clear();
}

std::size_t GameServerCore::HeldCount() const {
    Lock lock(mutex_);
    return held_.size();
}

// Sends the held replies of one type, or all of them for an empty type, in the order in which they
// were held. They are recorded as replies, not as pushes.
std::size_t GameServerCore::ReleaseHeld(const std::string& type) {
    std::vector<CoreOutput> out;
    {
        Lock lock(mutex_);
        for (auto it = held_.begin(); it != held_.end();) {
            if (type.empty() || it->type == type) {
                out.push_back(std::move(it->output));
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Read before the list is moved away, since its size is not to be relied on afterwards.
    std::size_t count = out.size();
    Deliver(std::move(out), false);
    return count;
}

void GameServerCore::SetTypeHandler(const std::string& type, TypeHandler handler) {
    Lock lock(mutex_);
    if (handler) {
        typeHandlers_[type] = std::move(handler);
    } else {
        // An empty handler gives the type back to the built-in answer.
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
    for (auto it = received_.rbegin(); it != received_.rend(); ++it) {
        if (it->Type() == type) return *it;
    }
    return std::nullopt;
}

std::vector<SentMessage> GameServerCore::Sent() const {
    Lock lock(mutex_);
    return sent_;
}

// Returns at once if enough messages are already there, and false when the limit passes. It must
// not run inside a handler: the wait gives up one level of the recursive mutex, so no other
// message could come in.
bool GameServerCore::WaitForReceived(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
}

// Counts from the server's start, not from this call; to wait for a second "attr.set" after one
// has arrived, the count has to be 2.
bool GameServerCore::WaitForType(const std::string& type, std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
        return static_cast<std::size_t>(std::count_if(received_.begin(), received_.end(),
                                                      [&](const auto& m) { return m.Type() == type; })) >= count;
    });
}

}  // namespace Corvel::Peers
