/*
 * Runs a game server's UDP side on the loopback address: a socket thread receives datagrams, feeds
 * them to one KCP engine per client address and passes the finished messages to the core, whose
 * outputs return through Deliver(). Inbound data goes from OnDatagram() to HandleMessage() to
 * HandlePayload(); outbound data goes through SendReliableLocked() and the engine's callback, or
 * past the engine, to WriteLocked(). Methods ending in Locked expect mutex_ to be held. Calls into
 * the core are made without it, because the callback registered there takes mutex_ itself.
 */
#include "server/KcpBinding.h"

#include "platform/kcp/Kcp.h"
#include "platform/runtime/EngineLog.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Corvel::Server {

namespace {

// First byte of a datagram: after RELIABLE come KCP segments, after UNRELIABLE a bare payload that
// is not resent.
constexpr std::uint8_t RELIABLE = 1;
constexpr std::uint8_t UNRELIABLE = 2;

// First byte of a message carried by KCP. The numbers are separate from the channel and payload
// kinds, so a 4 means something else in each place.
constexpr std::uint8_t HANDSHAKE = 1;
constexpr std::uint8_t DATA = 3;
constexpr std::uint8_t DISCONNECT = 4;
constexpr std::uint8_t CHUNK = 5;
constexpr std::uint8_t COMPRESSED_CHUNK = 6;
constexpr std::uint8_t BATCH = 7;

// First byte of a payload, telling its direction and whether the body is raw deflate.
// HandlePayload() accepts the client kinds only.
constexpr std::uint8_t CLIENT_PLAIN = 4;
constexpr std::uint8_t SERVER_PLAIN = 5;
constexpr std::uint8_t CLIENT_DEFLATED = 6;
constexpr std::uint8_t SERVER_DEFLATED = 7;

// A connection that sends nothing for this long is forgotten (clients ping far more often).
constexpr std::chrono::seconds SESSION_IDLE_LIMIT{120};

// Reads little-endian whatever the host's order: 01 02 00 00 gives 513. The caller makes sure that
// four bytes are there.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// A datagram may hold several segments back to back. One malformed segment rejects them all, while
// empty input gives an empty list and not nullopt, so callers test for emptiness themselves.
std::optional<std::vector<KcpSegmentHeader>> ParseSegments(std::span<const std::uint8_t> bytes) {
    std::vector<KcpSegmentHeader> segments;
    while (!bytes.empty()) {
        if (bytes.size() < KcpSegmentHeader::BYTES) return std::nullopt;
        const std::uint8_t* p = bytes.data();
        KcpSegmentHeader h;
        h.conv = U32(p);
        h.cmd = p[4];
        h.frg = p[5];
        h.wnd = static_cast<std::uint16_t>(p[6] | (p[7] << 8));
        h.ts = U32(p + 8);
        h.sn = U32(p + 12);
        h.una = U32(p + 16);
        h.len = U32(p + 20);
        // KCP knows the commands 81 to 84 and no others.
        if (h.cmd < 81 || h.cmd > 84) return std::nullopt;
        // Subtracting from the size, which the check above has shown to be large enough, avoids a
        // sum that a huge len could wrap around.
        if (h.len > bytes.size() - KcpSegmentHeader::BYTES) return std::nullopt;
        segments.push_back(h);
        bytes = bytes.subspan(KcpSegmentHeader::BYTES + h.len);
    }
    return segments;
}

// One client address and its KCP engine. Sessions live on the heap behind unique_ptr, so the raw
// pointer in the engine's callback stays good until the session is erased.
struct KcpBinding::Session {
    int connection = 0;
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    std::unique_ptr<Kcp> kcp;
    // Raised before each chunked server message, so the first id is 1; after 255 it wraps to 0.
    std::uint8_t chunkId = 0;
    // Chunked client messages being joined, by message id.
    std::map<std::uint8_t, std::vector<std::uint8_t>> chunks;
    std::chrono::steady_clock::time_point lastHeard = std::chrono::steady_clock::now();
};

KcpBinding::KcpBinding(GameServerCore& core, KcpBindingOptions options)
    : core_(core),
      record_(options.record),
      compressMinBytes_(options.compressMinBytes),
      random_(options.seed) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd_ < 0) throw std::runtime_error("KcpBinding: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(options.port);
    socklen_t length = sizeof address;
    // getsockname() replaces a requested port 0 with the one the system chose, which port_ then
    // reports.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd_);
        throw std::runtime_error("KcpBinding: cannot bind 127.0.0.1:" + std::to_string(options.port));
    }
    port_ = ntohs(address.sin_port);
    // Comes before the thread starts, because OnDatagram() numbers new connections from base_.
    base_ = core_.AttachTransport([this](std::vector<CoreOutput> outputs) { Deliver(std::move(outputs)); });
    thread_ = std::thread([this] { Run(); });
}

KcpBinding::~KcpBinding() { Stop(); }

// Only the first call does the work; the exchange makes later ones, the destructor's included,
// return at once.
void KcpBinding::Stop() {
    if (stop_.exchange(true)) return;
    // The thread must end first, since Run() still polls fd_ and walks the sessions that are given
    // up below.
    if (thread_.joinable()) thread_.join();
    core_.DetachTransport(base_);
    {
        std::lock_guard lock(mutex_);
        while (!sessions_.empty()) EraseLocked(sessions_.begin());
        ::close(fd_);
    }
    // Run() no longer does this, so the sessions erased just above are reported here, after the
    // lock is gone.
    TellEnded();
}

// Only notes the number of the ended connection, because the caller holds mutex_ and the core must
// not be called under it. TellEnded() passes it on later. Returns the next iterator, so a loop can
// go on.
KcpBinding::SessionMap::iterator KcpBinding::EraseLocked(SessionMap::iterator it) {
    ended_.push_back(it->second->connection);
    return sessions_.erase(it);
}

void KcpBinding::TellEnded() {
    std::vector<int> ended;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the shared list under the lock, so a connection is reported once even
        // if two threads come here.
        ended.swap(ended_);
    }
    for (int connection : ended) core_.ConnectionClosed(connection);
}

void KcpBinding::EndSessionLocked(int connection, const std::string& why) {
    EngineLog::Warning("[KcpBinding] connection " + std::to_string(connection) + ": " + why + "; disconnecting");
    if (Session* session = FindLocked(connection)) {
        const std::uint8_t bye[] = {DISCONNECT};
        // Must come before the erase: the message is flushed at once, and with the engine gone it
        // will not be resent.
        SendReliableLocked(*session, bye);
        for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
            if (it->second.get() == session) {
                EraseLocked(it);
                // The iterator is invalid after the erase, so the loop has to end here.
                break;
            }
        }
    }
}

// Milliseconds since start_, cut to the 32 bits of KCP's clock, so it wraps after about 49 days.
std::uint32_t KcpBinding::NowMs() const {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

void KcpBinding::Changed() { changed_.notify_all(); }

// Draws a number only when a share is set, so a share of 0 leaves the random sequence untouched.
// With 0.25 about one datagram in four is lost, with 1 all of them. Used in both directions, with
// mutex_ held because random_ is shared.
bool KcpBinding::Lose() { return dropShare_ > 0 && std::uniform_real_distribution<double>(0, 1)(random_) < dropShare_; }

// ---------------------------------------------------------------- settings

void KcpBinding::SetWireHook(std::shared_ptr<KcpWireHook> hook) {
    // An empty hook is allowed; datagrams then go straight through.
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}
void KcpBinding::SetDropShare(double share) {
    std::lock_guard lock(mutex_);
    dropShare_ = share;
}
void KcpBinding::SetCompressMinBytes(std::optional<std::size_t> minBytes) {
    // An empty value turns off compression by size; a caller of SendMessage() can still ask for
    // it.
    std::lock_guard lock(mutex_);
    compressMinBytes_ = minBytes;
}
void KcpBinding::SetSendForm(SendForm form) {
    // Applies to the core's outputs in Deliver(); SendMessage() is given its form by the caller.
    std::lock_guard lock(mutex_);
    sendForm_ = form;
}

// ---------------------------------------------------------------- records

std::vector<KcpClientMessage> KcpBinding::ClientMessages() const {
    // The copy is made under the lock, so the caller gets a snapshot that the socket thread no
    // longer touches. The getters below lock for the same reason.
    std::lock_guard lock(mutex_);
    return messages_;
}
std::vector<KcpClientPayload> KcpBinding::Payloads() const {
    std::lock_guard lock(mutex_);
    return payloads_;
}
std::vector<KcpServerSend> KcpBinding::Sends() const {
    std::lock_guard lock(mutex_);
    return sends_;
}
int KcpBinding::Connections() const {
    std::lock_guard lock(mutex_);
    return connectionCount_;
}
int KcpBinding::Handshakes() const {
    std::lock_guard lock(mutex_);
    return handshakes_;
}
int KcpBinding::Disconnects() const {
    std::lock_guard lock(mutex_);
    return disconnects_;
}
std::size_t KcpBinding::DatagramsReceived() const {
    std::lock_guard lock(mutex_);
    return datagrams_;
}
std::size_t KcpBinding::LargestDatagram() const {
    std::lock_guard lock(mutex_);
    return largest_;
}
std::size_t KcpBinding::BadDatagrams() const {
    std::lock_guard lock(mutex_);
    return bad_;
}

// Calls `pred` without holding mutex_, so it may use the getters above. It is tested at least
// once, even with a limit of 0.
bool KcpBinding::WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::unique_lock lock(mutex_);
        // The short wait covers a change that falls between the test and the wait: its
        // notification is missed, but `pred` is tried again within about 2 ms.
        changed_.wait_for(lock, std::chrono::milliseconds(2));
    }
    return true;
}

// ---------------------------------------------------------------- the socket thread

void KcpBinding::Run() {
    // Larger than any UDP payload can be, so no datagram is cut short.
    std::vector<std::uint8_t> buffer(65536);
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // The 1 ms limit keeps the loop turning on a quiet socket, so the engines below get their
        // updates.
        if (::poll(&p, 1, 1) > 0) {
            for (;;) {
                sockaddr_storage from{};
                socklen_t fromLength = sizeof from;
                const auto n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                          reinterpret_cast<sockaddr*>(&from), &fromLength);
                // Nothing is left to read. A result of 0 is an empty datagram and is still passed
                // on to be counted.
                if (n < 0) break;
                char host[INET6_ADDRSTRLEN] = {};
                const auto* in = reinterpret_cast<const sockaddr_in*>(&from);
                ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
                const std::string key = std::string(host) + ":" + std::to_string(ntohs(in->sin_port));
                OnDatagram(key, &from, fromLength, std::span(buffer.data(), static_cast<std::size_t>(n)));
            }
        }
        {
            std::lock_guard lock(mutex_);
            const std::uint32_t now = NowMs();
            const auto steadyNow = std::chrono::steady_clock::now();
            for (auto it = sessions_.begin(); it != sessions_.end();) {
                Session& session = *it->second;
                // A client that went away without a word: its engine would resend to nobody forever.
                if (steadyNow - session.lastHeard >= SESSION_IDLE_LIMIT) {
                    EngineLog::Log("[KcpBinding] connection " + std::to_string(session.connection) + ": silent for " +
                                   std::to_string(SESSION_IDLE_LIMIT.count()) + " s, forgotten");
                    it = EraseLocked(it);
                    continue;
                }
                // Drives the engine's timers: resends and delayed acknowledgements leave from here
                // through EmitLocked().
                session.kcp->Update(now);
                ++it;
            }
            if (hook_) {
                for (auto& [connection, datagram] : hook_->Due()) {
                    // Written directly and not through EmitLocked(), so a datagram the hook has
                    // released is not offered to it or put to the loss test a second time.
                    if (Session* session = FindLocked(connection)) WriteLocked(*session, datagram);
                }
            }
        }
        // Runs after the lock is released and reports sessions erased in this turn, by the
        // datagrams above or by other threads.
        TellEnded();
    }
}

// Counts the datagram, finds or opens its session and feeds the engine, all under the lock.
// Finished messages are collected in `arrived` and handled after the lock is released.
void KcpBinding::OnDatagram(const std::string& key, const void* address, unsigned addressLength,
                         std::span<const std::uint8_t> datagram) {
    std::vector<KcpClientMessage> arrived;
    int connection = 0;
    {
        std::lock_guard lock(mutex_);
        // Counted before any check, so datagrams that are dropped below are included.
        ++datagrams_;
        largest_ = std::max(largest_, datagram.size());
        Changed();
        // The hook is asked before the loss test, so it also sees datagrams that are then lost.
        // Nothing lost here opens a session or renews one.
        if (datagram.empty() || (hook_ && !hook_->Incoming(datagram)) || Lose()) return;
        if (!sessions_.count(key)) {
            // Only a datagram of our protocol opens a connection, so that bytes from anywhere
            // cannot pile up sessions that wait two minutes to be forgotten.
            const auto segments = datagram[0] == RELIABLE ? ParseSegments(datagram.subspan(1)) : std::nullopt;
            // Both tests are needed: all_of() is true for an empty list, so a lone channel byte
            // would pass without the check for emptiness.
            const bool opens = segments && !segments->empty() &&
                               std::all_of(segments->begin(), segments->end(),
                                           [](const KcpSegmentHeader& h) { return h.conv == 0; });
            if (!opens) {
                ++bad_;
                EngineLog::Warning("[KcpBinding] " + key + ": dropped a datagram that opens no connection (" +
                                   std::to_string(datagram.size()) + " bytes)");
                return;
            }
        }
        // Creates an empty slot for a new key, which the next lines fill; a known key gives its
        // session back.
        auto& slot = sessions_[key];
        if (!slot) {
            slot = std::make_unique<Session>();
            // Numbers go up and are not reused after a session ends: with a base of 1000 the first
            // two clients are 1001 and 1002.
            slot->connection = base_ + ++connectionCount_;
            std::memcpy(&slot->address, address, addressLength);
            slot->addressLength = addressLength;
            Session* raw = slot.get();
            // The engine's output has no channel byte, so the callback puts RELIABLE in front. It
            // runs inside Update() and Flush(), which this class calls with mutex_ held, as
            // EmitLocked() requires.
            slot->kcp = std::make_unique<Kcp>(0, [this, raw](std::span<const std::uint8_t> bytes) {
                std::vector<std::uint8_t> out{RELIABLE};
                out.insert(out.end(), bytes.begin(), bytes.end());
                EmitLocked(*raw, std::move(out));
            });
            slot->kcp->SetNoDelay(1, 10, 2, true);
            slot->kcp->SetWindowSize(WINDOW, WINDOW);
            slot->kcp->SetMtu(MTU);
        }
        Session& session = *slot;
        // Any datagram that gets this far renews the session, even one rejected below.
        session.lastHeard = std::chrono::steady_clock::now();
        // FindLocked() takes connection 0 to mean this one.
        lastConnection_ = session.connection;
        connection = session.connection;
        const auto body = datagram.subspan(1);
        if (datagram[0] == RELIABLE) {
            auto segments = ParseSegments(body);
            const bool ours = segments && std::all_of(segments->begin(), segments->end(),
                                                      [](const KcpSegmentHeader& h) { return h.conv == 0; });
            if (!ours || segments->empty()) {
                ++bad_;
                EngineLog::Warning("[KcpBinding] connection " + std::to_string(connection) +
                                   ": dropped a datagram that holds no segment of ours");
                return;
            }
            session.kcp->Input(body);
            session.kcp->Update(NowMs());
            // Sends the acknowledgements now instead of waiting for the next turn of Run().
            session.kcp->Flush();
            std::vector<std::uint8_t> message(MAX_MESSAGE_BYTES);
            int n = 0;
            // One datagram can complete several messages, for instance when it fills a gap, so
            // read until the engine has no more.
            while ((n = session.kcp->Receive(message)) > 0) {
                KcpClientMessage m;
                m.connection = connection;
                m.header = message[0];
                // The first byte is the header, so a message of one byte has empty content.
                m.content.assign(message.begin() + 1, message.begin() + n);
                if (record_) messages_.push_back(m);
                arrived.push_back(std::move(m));
            }
            if (n == Kcp::ERR_BUFFER_TOO_SMALL) {
                // The session goes; what arrived before the oversized message is still handled.
                EndSessionLocked(connection, "a message of more than " + std::to_string(MAX_MESSAGE_BYTES) + " bytes");
            }
        } else if (datagram[0] == UNRELIABLE) {
            // Unreliable messages are recorded with header 0 and go no further; they are not put
            // in `arrived`.
            KcpClientMessage m{connection, 0, std::vector<std::uint8_t>(body.begin(), body.end())};
            if (record_) messages_.push_back(m);
        } else {
            ++bad_;
            EngineLog::Warning("[KcpBinding] connection " + std::to_string(connection) +
                               ": dropped a datagram of unknown channel " + std::to_string(datagram[0]));
        }
    }
    // Outside the lock, because HandleMessage() takes it itself and may call the core. The number
    // is passed, not the session, which may be gone by now.
    for (const auto& m : arrived) HandleMessage(connection, m);
}

// Acts on one reliable message by its header byte. The session is looked up again under the lock
// where it is needed, since an earlier message of the same datagram may have ended it.
void KcpBinding::HandleMessage(int connection, const KcpClientMessage& message) {
    switch (message.header) {
        case HANDSHAKE: {
            std::lock_guard lock(mutex_);
            ++handshakes_;
            Changed();
            // The handshake is counted before the hook can hold back the answer.
            if (hook_ && !hook_->AnswersHandshake(connection)) return;
            if (Session* session = FindLocked(connection)) {
                const std::uint8_t answer[] = {HANDSHAKE};
                SendReliableLocked(*session, answer);
            }
            return;
        }
        case DATA:
            HandlePayload(connection, message.content, false, false);
            return;
        case CHUNK: {
            std::vector<std::uint8_t> joined;
            {
                std::lock_guard lock(mutex_);
                Session* session = FindLocked(connection);
                // A chunk starts with three bytes, id, index and count, followed by its data.
                if (!session || message.content.size() < 3) return;
                const std::uint8_t id = message.content[0];
                const std::uint8_t index = message.content[1];
                const std::uint8_t count = message.content[2];
                auto& parts = session->chunks[id];
                // The first chunk clears leftovers of an unfinished message with the same id.
                // Later ones are appended as they arrive, which works because KCP delivers in
                // sending order.
                if (index == 0) parts.clear();
                // Tested before the insert, so the joined bytes never exceed the limit. Ending the
                // session destroys `parts`, hence the return right after.
                if (parts.size() + message.content.size() - 3 > MAX_MESSAGE_BYTES) {
                    EndSessionLocked(connection, "a chunked message of more than " + std::to_string(MAX_MESSAGE_BYTES) +
                                                     " bytes");
                    return;
                }
                parts.insert(parts.end(), message.content.begin() + 3, message.content.end());
                // With a count of 3, the indexes 0 and 1 return here and index 2 completes the
                // message.
                if (index + 1 != count) return;
                joined = std::move(parts);
                session->chunks.erase(id);
            }
            // The joined bytes are a whole payload with its kind and length field, unlike the
            // chunks this server sends. The lock's block has ended, as HandlePayload() needs.
            HandlePayload(connection, joined, true, false);
            return;
        }
        case BATCH:
            HandleBatch(connection, message.content);
            return;
        case DISCONNECT: {
            std::lock_guard lock(mutex_);
            ++disconnects_;
            Changed();
            // Matches the number itself, since FindLocked() would take 0 for the latest
            // connection. The core hears of the end from TellEnded().
            for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
                if (it->second->connection == connection) {
                    EraseLocked(it);
                    break;
                }
            }
            return;
        }
        default:
            return;  // pings need nothing but the engine's acknowledgement
    }
}

// Splits a batch into payloads, each preceded by a 3-byte little-endian length: 02 00 00 is
// followed by two bytes of payload.
void KcpBinding::HandleBatch(int connection, std::span<const std::uint8_t> content) {
    while (content.size() >= 3) {
        const std::size_t length = content[0] | (content[1] << 8) | (content[2] << 16);
        content = content.subspan(3);
        // A length beyond the remaining bytes ends the batch; the payloads before it have already
        // been handled.
        if (length > content.size()) break;
        HandlePayload(connection, content.first(length), false, true);
        content = content.subspan(length);
    }
}

// Takes a payload apart, decodes its body and sends the core's answers. Outside a batch it is a
// kind byte, a 4-byte length and the body; inside one the length is left out, as the batch has
// given it. Call it without mutex_.
void KcpBinding::HandlePayload(int connection, std::span<const std::uint8_t> payload, bool chunked, bool inBatch) {
    KcpClientPayload record;
    record.connection = connection;
    record.bytes = payload.size();
    record.chunked = chunked;
    record.inBatch = inBatch;
    ReceivedMessage received;
    received.connection = connection;
    received.arrivedAt = std::chrono::steady_clock::now();
    std::span<const std::uint8_t> body;
    if (!payload.empty()) record.kind = payload[0];
    if (inBatch) {
        if (!payload.empty()) body = payload.subspan(1);
    } else if (payload.size() >= 5) {
        // The length field is recorded but does not cut the body, which is everything after the
        // fifth byte. A shorter payload leaves the body empty, and decoding then fails.
        record.lengthField = static_cast<std::int32_t>(U32(payload.data() + 1));
        body = payload.subspan(5);
    }
    received.compressed = record.kind == CLIENT_DEFLATED;
    received.inBatch = inBatch;
    {
        std::lock_guard lock(mutex_);
        // Recorded before decoding, so payloads that turn out unreadable are listed too.
        if (record_) payloads_.push_back(record);
        Changed();
    }
    try {
        // Thrown inside the try so that an unknown kind takes the same way as a failed inflate or
        // decode: the core gets the error text and nothing is answered.
        if (record.kind != CLIENT_PLAIN && record.kind != CLIENT_DEFLATED)
            throw std::runtime_error("payload kind " + std::to_string(record.kind));
        if (received.compressed) {
            const Bytes inflated = RawInflate(body);
            received.message = GameValue::Decode(inflated);
        } else {
            received.message = GameValue::Decode(body);
        }
    } catch (const std::exception& e) {
        received.message = GameValue();
        received.decodeError = e.what();
        core_.RecordUndecoded(std::move(received));
        return;
    }
    Deliver(core_.Handle(std::move(received)));
}

// ---------------------------------------------------------------- sending

std::vector<std::uint8_t> KcpBinding::ServerPayload(std::uint8_t kind, std::span<const std::uint8_t> body) {
    // Kind, body length, body: 300 bytes of body become the kind, 2C 01 00 00 and the body, 305
    // bytes in all. For a deflated body the length is the packed one.
    std::vector<std::uint8_t> out{kind};
    PutU32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Number 0 means the connection heard last. The result is null when the session is gone, and it
// may be used only while mutex_ is held and the session is not erased.
KcpBinding::Session* KcpBinding::FindLocked(int connection) {
    if (connection == 0) connection = lastConnection_;
    for (auto& [key, session] : sessions_)
        if (session->connection == connection) return session.get();
    return nullptr;
}

void KcpBinding::Deliver(std::vector<CoreOutput> outputs) {
    std::lock_guard lock(mutex_);
    for (auto& output : outputs) {
        // Looked up anew for each output, because a Drop earlier in the list may have erased the
        // session; outputs without one are skipped.
        Session* session = FindLocked(output.connection);
        if (!session) continue;
        switch (output.kind) {
            case CoreOutput::Kind::Send:
                SendMessageLocked(*session, output.message, sendForm_, false);
                break;
            case CoreOutput::Kind::Close: {
                const std::uint8_t bye[] = {DISCONNECT};
                // Close only tells the client. The session stays until the client disconnects or
                // falls silent, so the message can still be resent; Drop erases it without a word.
                SendReliableLocked(*session, bye);
                break;
            }
            case CoreOutput::Kind::Drop:
                for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
                    if (it->second.get() == session) {
                        EraseLocked(it);
                        break;
                    }
                }
                break;
        }
    }
}

void KcpBinding::SendMessage(const GameValue& message, SendForm form, bool deflate, int connection) {
    std::lock_guard lock(mutex_);
    if (Session* session = FindLocked(connection)) SendMessageLocked(*session, message, form, deflate);
}

// Encodes a message and picks its way out: a bare datagram, one DATA message or a row of chunks.
void KcpBinding::SendMessageLocked(Session& session, const GameValue& message, SendForm form, bool deflate) {
    std::vector<std::uint8_t> body = message.Encode();
    // The limit is compared with the size before compression, and a caller's own wish to deflate
    // is not overruled.
    if (!deflate && compressMinBytes_ && body.size() >= *compressMinBytes_) deflate = true;
    if (deflate) body = RawDeflate(body);
    const std::uint8_t kind = deflate ? SERVER_DEFLATED : SERVER_PLAIN;

    if (form == SendForm::Unreliable) {
        if (record_) sends_.push_back({session.connection, 0, kind, 0});
        std::vector<std::uint8_t> datagram{UNRELIABLE};
        const auto payload = ServerPayload(kind, body);
        datagram.insert(datagram.end(), payload.begin(), payload.end());
        // Goes around the KCP engine, so it is neither split nor resent, but the hook and the loss
        // test still apply.
        EmitLocked(session, std::move(datagram));
        return;
    }
    // One byte of message header and five of payload header are counted with the body, so that the
    // message fits one segment. A form other than Auto goes on to the chunks even when the body is
    // small.
    if (form == SendForm::Auto && 1 + 5 + body.size() <= SEGMENT_PAYLOAD_BYTES) {
        if (record_) sends_.push_back({session.connection, DATA, kind, 0});
        std::vector<std::uint8_t> m{DATA};
        const auto payload = ServerPayload(kind, body);
        m.insert(m.end(), payload.begin(), payload.end());
        SendReliableLocked(session, m);
        return;
    }
    // Chunks carry the body alone; the client puts the header back when it joins them.
    const std::size_t count = std::max<std::size_t>(1, (body.size() + CHUNK_DATA_BYTES - 1) / CHUNK_DATA_BYTES);
    const std::uint8_t id = ++session.chunkId;
    if (record_) sends_.push_back({session.connection, deflate ? COMPRESSED_CHUNK : CHUNK, kind, count});
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = i * CHUNK_DATA_BYTES;
        // Full chunks come first and the last one takes what is left.
        const std::size_t piece = std::min(CHUNK_DATA_BYTES, body.size() - from);
        // With no payload kind in a chunk, the message header alone tells the client whether the
        // joined body is deflated.
        std::vector<std::uint8_t> m{deflate ? COMPRESSED_CHUNK : CHUNK, id, static_cast<std::uint8_t>(i),
                                    static_cast<std::uint8_t>(count)};
        m.insert(m.end(), body.begin() + from, body.begin() + from + piece);
        SendReliableLocked(session, m);
    }
}

void KcpBinding::SendPayload(std::vector<std::uint8_t> payload, int connection) {
    std::lock_guard lock(mutex_);
    if (Session* session = FindLocked(connection)) {
        // Adds only the message header; the payload must bring its own kind and length field, and
        // is sent as it is even if they are wrong.
        payload.insert(payload.begin(), DATA);
        SendReliableLocked(*session, payload);
    }
}

void KcpBinding::SendReliable(std::uint8_t header, std::vector<std::uint8_t> content, int connection) {
    std::lock_guard lock(mutex_);
    if (Session* session = FindLocked(connection)) {
        content.insert(content.begin(), header);
        SendReliableLocked(*session, content);
    }
}

void KcpBinding::SendDatagram(std::vector<std::uint8_t> datagram, int connection) {
    std::lock_guard lock(mutex_);
    // Sends the bytes as they are, past the engine, the hook and the loss test, so the caller
    // supplies the channel byte too.
    if (Session* session = FindLocked(connection)) WriteLocked(*session, datagram);
}

// Does not end the session here; ForgetConnection() does that without telling the client.
void KcpBinding::SendDisconnect(int connection) { SendReliable(DISCONNECT, {}, connection); }

void KcpBinding::ForgetConnection(int connection) {
    std::lock_guard lock(mutex_);
    // If there is no such session this is null, which matches no entry below, and nothing happens.
    Session* session = FindLocked(connection);
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
        if (it->second.get() == session) {
            EraseLocked(it);
            return;
        }
    }
}

void KcpBinding::SendReliableLocked(Session& session, std::span<const std::uint8_t> message) {
    session.kcp->Send(message);
    // KCP's flush does nothing until update has run once, so this order also serves a new session.
    // Together the two calls send the message now rather than at the engine's next interval.
    session.kcp->Update(NowMs());
    session.kcp->Flush();
}

void KcpBinding::EmitLocked(Session& session, std::vector<std::uint8_t> datagram) {
    // A lost datagram is not shown to the hook. For reliable data the engine resends it later, as
    // it would after a real loss.
    if (Lose()) return;
    if (!hook_) {
        WriteLocked(session, datagram);
        return;
    }
    // The hook decides what leaves now: nothing, the datagram itself or several. What it holds
    // back can come out through Due() in Run().
    for (const auto& out : hook_->Outgoing(session.connection, std::move(datagram))) WriteLocked(session, out);
}

void KcpBinding::WriteLocked(const Session& session, const std::vector<std::uint8_t>& datagram) {
    ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&session.address),
             session.addressLength);
}

}  // namespace Corvel::Server
