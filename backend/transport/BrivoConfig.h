#pragma once
// BrivoConfig: the backend client's process-wide configuration, fixed by Init from the server
// configuration record ("brivo_config"), plus the rotation through the server addresses that the
// transports use.
//
// Record keys read by Init:
//   "client_key"          text                         -> ClientKey
//   "server_urls"         list of texts                -> ServerWebSocketUrls (null/empty entries skipped)
//   "service_websocket"   text                         -> the one WebSocket URL when "server_urls" gave none
//   "server_udp_urls"     list of "[scheme://]host:port[?query]" -> ServerUdpUrls; a bracketed IPv6
//                         host keeps its brackets ("[::1]:7777"); port 1-65535, else skipped
//   "server_udp_address", "server_udp_port"            -> the one UDP address when the list gave none
//   "tables_path"         handed on to TablesConfig::Init
//   "log_reporter"        object: "url" -> LogReporterUrl, "enabled" (default false) ->
//                         CompressionEnabled, "min_size" (default 0) -> MinMessageBytesToCompress;
//                         without the object the earlier values (first: on, 13312) stay
// A list entry that is not text is skipped with a log line; the rest of the record still applies.
//
// Threads: Init (and InitAppInfo) run on the main thread. Every getter is safe from any thread:
// texts and lists are guarded by one lock and handed out as copies, so a transport thread never
// sees a list that Init is replacing. The address indices are atomics; the Get*/Next* rotations
// update them under the same lock, so two threads rotating at once both count. Next*Url saves the
// new index in the preferences store on the main thread (RunInMainThread): a worker waits for the
// main thread to run it, and must not hold anything the main thread may wait for.

#include "backend/record/BrivoObject.h"
#include "backend/record/MessagePackDeserializer.h"
#include "platform/runtime/Dispatcher.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Brivo {

class BrivoConfig {
public:
    static constexpr bool DEFAULT_COMPRESSION_ENABLED = true;
    static constexpr std::int32_t DEFAULT_MIN_MESSAGE_BYTES_TO_COMPRESS = 13312;  // bytes
    static constexpr std::size_t DEBUG_ID_LENGTH = 16;                           // characters
    // Limits on one received message, which comes from outside.
    static constexpr std::size_t DEFAULT_MAX_INFLATED_MESSAGE_BYTES = 16u * 1024u * 1024u;  // bytes
    static constexpr std::size_t DEFAULT_MAX_MESSAGE_VALUES = MessagePack::MessagePackDeserializer::DEFAULT_MAX_VALUES;

    enum class WebSocketImplementations : std::int32_t { EventClient = 0, LoopClient = 1 };

    struct UdpAddress {
        std::string Host;
        std::uint16_t Port = 0;
        bool operator==(const UdpAddress&) const = default;
    };

    // Applies the server configuration record (see above) and captures `mainThread` as the thread
    // on which RunInMainThread runs actions. A null record is logged and read as an empty one.
    static void Init(const BrivoObjectPtr& record, Dispatcher& mainThread = Dispatcher::Main());
    static void Init(const BrivoMap& record, Dispatcher& mainThread = Dispatcher::Main());

    // Builds AppInfo ({"identifier","version","platform","packageVersion"} as compact JSON text) and
    // DebugId (the first 16 characters of Base64(MD5(device id + application id))).
    static void InitAppInfo();

    // The address in use (the index is first made valid for the list); nothing for an empty list.
    static std::optional<std::string> GetWebSocketUrl();
    static std::optional<UdpAddress> GetUdpAddress();
    // Moves to the next address (wrapping after the last) and saves the index on the main thread.
    static void NextWebSocketUrl();
    // True when it moved forward without wrapping (false for an empty list).
    static bool NextUdpUrl();
    // True when the first UDP address (whatever the index in use) has a host and a port.
    static bool CheckUdpAvailable();

    // -1 for an empty list. next: index + 1 while 0 <= index < count - 1, else 0. Otherwise: index when it
    // is within the list, else 0.
    static std::int32_t GetValidIndex(std::size_t count, std::int32_t index, bool next);
    template <class T>
    static std::int32_t GetValidIndex(const std::vector<T>* list, std::int32_t index, bool next) {
        return GetValidIndex(list ? list->size() : 0, index, next);
    }

    // Runs the action on the captured main thread and returns when it has run: inline on the main
    // thread (or before Init captured one), else handed over while the caller waits. False when the
    // main thread's queue is shut down and the action did not run. The action's exception reaches
    // the caller.
    static bool RunInMainThread(const std::function<void()>& action);

    // ---- settings ----
    static WebSocketImplementations WebSocketImplementation();
    static void SetWebSocketImplementation(WebSocketImplementations implementation);
    static std::string ClientKey();
    static std::optional<std::string> AppInfo();  // none before InitAppInfo
    static std::optional<std::string> DebugId();  // none before InitAppInfo
    static std::vector<std::string> ServerWebSocketUrls();
    static std::vector<UdpAddress> ServerUdpUrls();
    static bool CompressionEnabled();
    static void SetCompressionEnabled(bool enabled);
    static std::int32_t MinMessageBytesToCompress();
    static void SetMinMessageBytesToCompress(std::int32_t bytes);
    // A compressed frame that inflates to more bytes is dropped.
    static std::size_t MaxInflatedMessageBytes();
    static void SetMaxInflatedMessageBytes(std::size_t bytes);
    // A message holding more values is dropped (see MessagePackDeserializer).
    static std::size_t MaxMessageValues();
    static void SetMaxMessageValues(std::size_t values);
    // Extra login parameters for the login request; nothing sets them by default.
    static BrivoObjectPtr LoginParameters();
    static void SetLoginParameters(BrivoObjectPtr parameters);
    static std::optional<std::string> LogReporterUrl();  // none until a "log_reporter" object came
    // The persistent data folder; the data folder's root until Init or a setter fixed it.
    static std::string PersistentDataPath();
    static void SetPersistentDataPath(std::string path);

    // The indices in use, as last stored (not checked against the lists).
    static std::int32_t ServerWebSocketUrlIndex();
    static std::int32_t ServerUdpUrlIndex();
};

}  // namespace Corvel::Brivo
