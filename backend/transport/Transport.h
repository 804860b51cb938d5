#pragma once
// Transport: the seam between BrivoClient and a way of reaching the game server (the WebSocket
// transport, the KCP-over-UDP transport). It holds the three callbacks through which a transport
// reports to the client, and the encoding machinery both transports share: one compressor, one
// MessagePack writer with its reusable output buffer, and two one-slot semaphores that keep the
// shared buffers safe while messages are encoded or decoded on worker threads.
//
// Contract of every transport:
// - Create it with its own Create (it is held by shared_ptr: worker tasks and socket callbacks
//   keep only weak references, so dropping the last shared_ptr ends its tasks and its socket).
// - Set the three callbacks right after creating it, before Connect, and do not change them
//   afterwards.
// - Connect starts an attempt and returns at once. No callback runs before Connect has returned.
//   The outcome arrives as ConnectionOpenedHandler (UDP: only after its handshake) or
//   ConnectionClosedHandler (failure to open, or a later close).
// - Callbacks come on worker threads: the socket library's threads and the transport's own pool
//   tasks, never on the thread that called Connect while Connect runs, and never while the
//   transport holds a lock of its own, so a callback may call any member (Disconnect included).
//   MessageReceivedHandler gets the decoded messages in the order their frames arrived, one at a
//   time; it is called with none when a frame did not decode to a map.
// - Disconnect ends the link. After Disconnect returns no callback starts any more. Whether a
//   close is reported from inside Disconnect is the transport's rule (the WebSocket transport
//   reports nothing; the KCP transport reports the close of its connection before it returns).
//   A callback that had already started on another thread may still be finishing; it holds its
//   own reference, so the transport stays valid for it.
// - Started: a connection attempt exists (a socket or a KCP connection). Connected: it is open.

#include "backend/record/BrivoObject.h"
#include "backend/record/MessagePackSerializerNonAlloc.h"
#include "backend/transport/BrivoMessageCompressor.h"
#include "platform/runtime/Semaphore.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Corvel::Brivo {

class Transport {
public:
    static constexpr std::size_t SERIALIZATION_BUFFER_BYTES = 10240;

    using OpenedHandler = std::function<void()>;
    using ClosedHandler = std::function<void()>;
    using MessageHandler = std::function<void(BrivoObjectPtr message)>;
    using SentHandler = std::function<void(const BrivoObjectPtr& message)>;

    OpenedHandler ConnectionOpenedHandler;
    ClosedHandler ConnectionClosedHandler;
    MessageHandler MessageReceivedHandler;
    // Optional: a message sent on its own has been handed to the socket (the WebSocket transport
    // queues and paces its messages, so this can be well after it was given one).
    SentHandler MessageSentHandler;

    Transport();
    virtual ~Transport() = default;
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool Started() const = 0;
    virtual bool Connected() const = 0;

protected:
    // Encodes `message` into the shared buffer and calls use(bytes) while the buffer is still
    // reserved; `use` must copy or compress the bytes out before it returns. The serialisation
    // semaphore is released in every case, also when encoding or `use` throws.
    template <class Use>
    decltype(auto) WithEncodedMessage(const BrivoMap& message, Use&& use) {
        SemaphoreLock hold(_messageSerializationSemaphore);
        std::span<const std::uint8_t> bytes = _messageSerializer.Serialize(_messageSerializationBuffer, message);
        return std::forward<Use>(use)(bytes);
    }

    // Decodes one received payload (inflating it first when `compressed`) under the processing
    // semaphore, which is released before this returns. The record when the payload holds a map,
    // none for any other value. Corrupt deflate or MessagePack data, data inflating beyond
    // BrivoConfig::MaxInflatedMessageBytes and a message of more than BrivoConfig::MaxMessageValues
    // values throw. A value that is not a map and bytes after the value are logged once per
    // connection (below), under `where`; the map is kept all the same.
    BrivoObjectPtr DecodeMessage(std::span<const std::uint8_t> payload, bool compressed,
                                 std::string_view where = "[BrivoClient] ProcessMessage");

    // What a received frame can be that gives the client nothing, or more than its message. Each
    // kind is logged the first time it comes on a connection, with its reason and size, so that a
    // reply lost that way leaves a trace without a flood of lines.
    enum class UnusableFrame : std::uint8_t { TooShort, NotAMap, ServerBatch, UnknownKind, BadLength, TrailingBytes };
    // Logs `where + " - " + what + "; further ones on this connection are not logged"` the first
    // time `kind` comes since the last ResetUnusableFrameLogs.
    void LogUnusableFrameOnce(UnusableFrame kind, std::string_view where, const std::string& what);
    // A new connection: every kind is logged again.
    void ResetUnusableFrameLogs() { unusableFramesLogged_.store(0); }

    BrivoMessageCompressor _messageCompressor;
    MessagePack::MessagePackSerializerNonAlloc _messageSerializer;
    std::vector<std::uint8_t> _messageSerializationBuffer;
    Semaphore _messageSerializationSemaphore{1, 1};
    Semaphore _messageProcessingSemaphore{1, 1};

private:
    std::atomic<std::uint32_t> unusableFramesLogged_{0};  // one bit per UnusableFrame
};

}  // namespace Corvel::Brivo
