/*
 * Joins a WebSocket peer to the game server core: frames are decoded into messages for the core,
 * and the core's outputs are encoded or turned into closes and drops. A frame takes the path
 * OnFrame, DecodeFrame, core Handle, and then splits into replies returned to the peer and outputs
 * passed to Send. The core also calls Send by itself for outputs that no frame of this peer
 * caused. The connection base the core assigns on attaching numbers the peer's connections, so ids
 * mean the same on both sides.
 */
#include "server/WebSocketBinding.h"

#include <limits>
#include <stdexcept>

namespace Corvel::Server {

namespace {

// Stands for "never compress" inside the atomic threshold, which saves a second flag that would
// have to change together with it.
constexpr std::size_t NEVER = std::numeric_limits<std::size_t>::max();
constexpr std::size_t BATCH_LENGTH_BYTES = 3;

bool StartsWith(std::span<const std::uint8_t> bytes, const std::uint8_t (&header)[2]) {
    return bytes.size() >= 2 && bytes[0] == header[0] && bytes[1] == header[1];
}

// One plain or compressed frame into a message (used for the frames inside a batch).
ReceivedMessage DecodeInner(int connection, std::chrono::steady_clock::time_point at,
                            std::span<const std::uint8_t> bytes) {
    ReceivedMessage m;
    m.connection = connection;
    m.arrivedAt = at;
    m.inBatch = true;
    m.compressed = StartsWith(bytes, COMPRESSED_HEADER);
    try {
        if (m.compressed) {
            Bytes inflated = RawInflate(bytes.subspan(2));
            m.message = GameValue::Decode(inflated);
        } else {
            m.message = GameValue::Decode(bytes);
        }
    } catch (const std::exception& e) {
        // A failed inner frame still yields a message, empty and with the error text, so the
        // frames after it in the batch are decoded as usual.
        m.message = GameValue();
        m.decodeError = e.what();
    }
    return m;
}

std::vector<ReceivedMessage> DecodeFrame(const PeerFrame& frame) {
    std::vector<ReceivedMessage> out;
    if (frame.batch) {
        std::span<const std::uint8_t> rest(frame.bytes);
        // Skips the two batch header bytes; the peer sets `batch` only on frames that have them.
        rest = rest.subspan(2);
        while (!rest.empty()) {
            if (rest.size() < BATCH_LENGTH_BYTES) {
                ReceivedMessage bad{frame.connection, frame.arrivedAt, {}, false, true, "batch length cut short"};
                out.push_back(std::move(bad));
                break;
            }
            // Low byte first: 10 27 00 (hex) is 0x10 + 0x2700 = 10000 bytes. A length beyond the
            // remaining bytes ends the batch, since the start of the next frame is then unknown;
            // messages already split off are kept.
            std::size_t length = rest[0] | (rest[1] << 8) | (rest[2] << 16);
            rest = rest.subspan(BATCH_LENGTH_BYTES);
            if (length > rest.size()) {
                ReceivedMessage bad{frame.connection, frame.arrivedAt, {}, false, true, "batch frame cut short"};
                out.push_back(std::move(bad));
                break;
            }
            out.push_back(DecodeInner(frame.connection, frame.arrivedAt, rest.first(length)));
            rest = rest.subspan(length);
        }
        return out;
    }
    ReceivedMessage m;
    m.connection = frame.connection;
    m.arrivedAt = frame.arrivedAt;
    m.compressed = frame.compressed;
    // The peer has already unpacked a single frame, so its object is converted without a second
    // parse. A frame with trailing bytes has both an object and an error, and counts as undecoded.
    if (frame.decoded && frame.decodeError.empty()) {
        m.message = GameValue::FromObject(frame.decoded->get());
    } else {
        m.decodeError = frame.decodeError.empty() ? "not decoded" : frame.decodeError;
    }
    out.push_back(std::move(m));
    return out;
}

}  // namespace

WebSocketPeerOptions WebSocketBinding::Numbered(WebSocketPeerOptions options, int base) {
    options.connectionBase = base;
    return options;
}

// Members are initialised in declaration order, so base_ must stay declared before peer_, which
// numbers its connections from it.
WebSocketBinding::WebSocketBinding(GameServerCore& core, WebSocketPeerOptions options)
    : core_(core),
      base_(core.AttachTransport([this](std::vector<CoreOutput> outputs) { Send(std::move(outputs)); })),
      peer_(Numbered(std::move(options), base_)) {
    peer_.SetHandler([this](const PeerFrame& frame) { return OnFrame(frame); });
    peer_.SetClosedHandler([this](int connection) { core_.ConnectionClosed(connection); });
}

WebSocketBinding::~WebSocketBinding() { Stop(); }

void WebSocketBinding::Stop() {
    if (stopped_.exchange(true)) return;
    // Stopping the peer joins its I/O thread, so no frame handler is still inside the core when
    // the transport is detached.
    peer_.Stop();
    core_.DetachTransport(base_);
}

void WebSocketBinding::SetCompressMinBytes(std::optional<std::size_t> minBytes) {
    compressMinBytes_ = minBytes.value_or(NEVER);
}

std::vector<Bytes> WebSocketBinding::OnFrame(const PeerFrame& frame) {
    std::vector<Bytes> replies;
    std::vector<CoreOutput> elsewhere;
    for (auto& message : DecodeFrame(frame)) {
        if (!message.decodeError.empty()) {
            core_.RecordUndecoded(std::move(message));
            continue;
        }
        for (auto& output : core_.Handle(std::move(message))) {
            // A close or drop goes through Send even for this frame's own connection. This runs on
            // the peer's I/O thread and Send posts its work to that thread, so the replies are
            // queued before it runs.
            if (output.kind == CoreOutput::Kind::Send && output.connection == frame.connection) {
                replies.push_back(Encode(output));
            } else {
                elsewhere.push_back(std::move(output));
            }
        }
    }
    // Queued by the peer after the replies returned here.
    Send(std::move(elsewhere));
    return replies;
}

void WebSocketBinding::Send(std::vector<CoreOutput> outputs) {
    for (auto& output : outputs) {
        switch (output.kind) {
            case CoreOutput::Kind::Send:
                peer_.Push(Encode(output), output.connection);
                break;
            case CoreOutput::Kind::Close:
                peer_.Close(output.code, output.reason, output.connection);
                break;
            case CoreOutput::Kind::Drop:
                peer_.Drop(output.connection);
                break;
        }
    }
}

Bytes WebSocketBinding::Encode(const CoreOutput& output) const {
    Bytes bytes = output.message.Encode();
    // Read once, so that both tests see the same threshold if another thread changes it. The size
    // compared is the plain one: by default 13311 bytes stay plain and 13312 are compressed where
    // the connection allows it.
    std::size_t minBytes = compressMinBytes_;
    if (minBytes != NEVER && bytes.size() >= minBytes && core_.CanPack(output.connection)) return CompressedFrame(bytes);
    return bytes;
}

}  // namespace Corvel::Server
