#include "backend/transport/BrivoConfig.h"

#include "backend/record/InvariantNumber.h"
#include "backend/transport/BrivoPrefs.h"
#include "backend/transport/TablesConfig.h"
#include "backend/transport/PackageInfo.h"
#include "platform/engine/AppInfo.h"
#include "platform/engine/Crypto.h"
#include "platform/engine/DataFolder.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/Preferences.h"

#include <atomic>
#include <mutex>

namespace Corvel::Brivo {

namespace {

struct State {
    std::mutex mutex;  // guards the texts, lists and compound index updates below
    std::string clientKey;
    std::optional<std::string> appInfo;
    std::optional<std::string> debugId;
    std::vector<std::string> webSocketUrls;
    std::vector<BrivoConfig::UdpAddress> udpUrls;
    BrivoObjectPtr loginParameters;
    std::optional<std::string> logReporterUrl;
    std::optional<std::string> persistentDataPath;

    std::atomic<std::int32_t> webSocketUrlIndex{0};
    std::atomic<std::int32_t> udpUrlIndex{0};
    std::atomic<bool> compressionEnabled{BrivoConfig::DEFAULT_COMPRESSION_ENABLED};
    std::atomic<std::int32_t> minMessageBytesToCompress{BrivoConfig::DEFAULT_MIN_MESSAGE_BYTES_TO_COMPRESS};
    std::atomic<std::size_t> maxInflatedMessageBytes{BrivoConfig::DEFAULT_MAX_INFLATED_MESSAGE_BYTES};
    std::atomic<std::size_t> maxMessageValues{BrivoConfig::DEFAULT_MAX_MESSAGE_VALUES};
    std::atomic<BrivoConfig::WebSocketImplementations> webSocketImplementation{
        BrivoConfig::WebSocketImplementations::EventClient};
    std::atomic<Dispatcher*> mainThread{nullptr};
};

State& Config() {
    static State state;
    return state;
}

bool IsList(const BrivoValue* value) {
    return value && (value->Kind() == BrivoValueKind::List || value->Kind() == BrivoValueKind::StringList);
}

const BrivoMap* AsObject(const BrivoValue* value) {
    if (!value) return nullptr;
    if (auto* record = value->Get<BrivoObjectPtr>()) return record->get();
    if (auto* map = value->Get<BrivoMapPtr>()) return map->get();
    return nullptr;
}

// Calls take(text) for each non-empty text entry of the list under `key`. Null entries are skipped
// quietly; an entry of another kind is skipped with a log line.
template <class Take>
void ForEachTextEntry(const BrivoMap& record, std::string_view key, Take take) {
    const BrivoValue* list = record.Find(key);
    if (!IsList(list)) return;
    std::size_t position = 0;
    list->ForEachElement([&](const BrivoValue& entry) {
        const std::size_t at = position++;
        if (entry.IsNull()) return;
        const std::string* text = entry.AsString();
        if (!text) {
            EngineLog::Warning("[BrivoConfig] " + std::string(key) + " entry " + std::to_string(at) + " is " +
                               std::string(BrivoValueKindName(entry.Kind())) + ", not text; skipped");
            return;
        }
        if (!text->empty()) take(*text);
    });
}

// A port in decimal, 1 to 65535 (surrounding white space allowed).
std::optional<std::uint16_t> ParsePort(std::string_view text) {
    text = InvariantNumber::TrimWhite(text);
    if (text.empty()) return std::nullopt;
    std::uint32_t port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + static_cast<std::uint32_t>(c - '0');
        if (port > 65535) return std::nullopt;
    }
    if (port == 0) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

// "[scheme://]host:port[?query]" -> {host, port}; nothing when it does not parse.
std::optional<BrivoConfig::UdpAddress> ParseUdpEntry(std::string_view entry) {
    if (auto scheme = entry.find("://"); scheme != std::string_view::npos) entry.remove_prefix(scheme + 3);
    if (auto query = entry.find('?'); query != std::string_view::npos) entry = entry.substr(0, query);
    const std::size_t colon = entry.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto port = ParsePort(entry.substr(colon + 1));
    if (!port) return std::nullopt;
    return BrivoConfig::UdpAddress{std::string(entry.substr(0, colon)), *port};
}

void SaveIndex(const std::string& key, std::int32_t index) {
    const bool ran = BrivoConfig::RunInMainThread([&] { Preferences::Current()->SetInt(key, index); });
    if (!ran) EngineLog::Warning("[BrivoConfig] main thread gone; index " + key + " not saved");
}

}  // namespace

void BrivoConfig::Init(const BrivoObjectPtr& record, Dispatcher& mainThread) {
    if (!record) {
        EngineLog::Warning("[BrivoConfig] Init without a configuration record; using defaults");
        Init(BrivoObject(), mainThread);
        return;
    }
    Init(static_cast<const BrivoMap&>(*record), mainThread);
}

void BrivoConfig::Init(const BrivoMap& record, Dispatcher& mainThread) {
    State& s = Config();
    s.mainThread.store(&mainThread);

    std::string clientKey = BrivoObject::SafeGetString(record, "client_key", "");

    std::vector<std::string> webSocketUrls;
    ForEachTextEntry(record, "server_urls", [&](const std::string& url) { webSocketUrls.push_back(url); });
    if (webSocketUrls.empty()) {
        std::string single = BrivoObject::SafeGetString(record, "service_websocket", "");
        if (!single.empty()) webSocketUrls.push_back(std::move(single));
    }

    std::vector<UdpAddress> udpUrls;
    ForEachTextEntry(record, "server_udp_urls", [&](const std::string& entry) {
        if (auto address = ParseUdpEntry(entry)) udpUrls.push_back(std::move(*address));
    });
    if (udpUrls.empty()) {
        std::string host = BrivoObject::SafeGetString(record, "server_udp_address", "");
        const auto port = BrivoObject::SafeGetValue<std::uint16_t>(record, "server_udp_port", 0);
        if (port != 0 && !host.empty()) udpUrls.push_back({std::move(host), port});
    }

    {
        std::lock_guard lock(s.mutex);
        s.clientKey = std::move(clientKey);
        s.webSocketUrls = std::move(webSocketUrls);
        s.udpUrls = std::move(udpUrls);
    }

    TablesConfig::Init(record);

    if (const BrivoMap* reporter = AsObject(record.Find("log_reporter"))) {
        std::string url = BrivoObject::SafeGetString(*reporter, "url", "");
        {
            std::lock_guard lock(s.mutex);
            s.logReporterUrl = std::move(url);
        }
        s.compressionEnabled.store(BrivoObject::SafeGetValue<bool>(*reporter, "enabled", false));
        s.minMessageBytesToCompress.store(BrivoObject::SafeGetValue<std::int32_t>(*reporter, "min_size", 0));
    }

    auto prefs = Preferences::Current();
    s.webSocketUrlIndex.store(prefs->GetInt(BrivoPrefs::WEBSOCKET_URL_INDEX(), 0));
    s.udpUrlIndex.store(prefs->GetInt(BrivoPrefs::UDP_URL_INDEX(), 0));

    SetPersistentDataPath(DataFolder::Current()->Root().string());

    InitAppInfo();
}

void BrivoConfig::InitAppInfo() {
    const std::string identifier = Corvel::AppInfo::Identifier();
    auto info = BrivoObject::Create({{"identifier", identifier},
                                     {"version", Corvel::AppInfo::Version()},
                                     {"platform", Corvel::AppInfo::PlatformName()},
                                     {"packageVersion", PackageInfo::VERSION}});
    std::string appInfo = info->ToJSONString();
    const Md5Digest digest = Md5(Corvel::AppInfo::DeviceUniqueId() + identifier);
    std::string debugId = Base64Encode(digest).substr(0, DEBUG_ID_LENGTH);

    State& s = Config();
    std::lock_guard lock(s.mutex);
    s.appInfo = std::move(appInfo);
    s.debugId = std::move(debugId);
}

std::int32_t BrivoConfig::GetValidIndex(std::size_t count, std::int32_t index, bool next) {
    if (count == 0) return -1;
    const auto last = static_cast<std::int64_t>(count) - 1;
    // A negative index moves to the first entry, so that a corrupt stored index can never
    // produce another negative one.
    if (next) return index >= 0 && index < last ? index + 1 : 0;
    return index >= 0 && index <= last ? index : 0;
}

std::optional<std::string> BrivoConfig::GetWebSocketUrl() {
    State& s = Config();
    std::lock_guard lock(s.mutex);
    const std::int32_t index = GetValidIndex(s.webSocketUrls.size(), s.webSocketUrlIndex.load(), false);
    s.webSocketUrlIndex.store(index);
    if (index < 0) return std::nullopt;
    return s.webSocketUrls[static_cast<std::size_t>(index)];
}

std::optional<BrivoConfig::UdpAddress> BrivoConfig::GetUdpAddress() {
    State& s = Config();
    std::lock_guard lock(s.mutex);
    const std::int32_t index = GetValidIndex(s.udpUrls.size(), s.udpUrlIndex.load(), false);
    s.udpUrlIndex.store(index);
    if (index < 0) return std::nullopt;
    return s.udpUrls[static_cast<std::size_t>(index)];
}

void BrivoConfig::NextWebSocketUrl() {
    State& s = Config();
    std::int32_t index;
    {
        std::lock_guard lock(s.mutex);
        index = GetValidIndex(s.webSocketUrls.size(), s.webSocketUrlIndex.load(), true);
        s.webSocketUrlIndex.store(index);
    }
    SaveIndex(BrivoPrefs::WEBSOCKET_URL_INDEX(), index);
}

bool BrivoConfig::NextUdpUrl() {
    State& s = Config();
    std::int32_t oldIndex;
    std::int32_t index;
    {
        std::lock_guard lock(s.mutex);
        oldIndex = s.udpUrlIndex.load();
        index = GetValidIndex(s.udpUrls.size(), oldIndex, true);
        s.udpUrlIndex.store(index);
    }
    SaveIndex(BrivoPrefs::UDP_URL_INDEX(), index);
    return oldIndex < index;
}

bool BrivoConfig::CheckUdpAvailable() {
    State& s = Config();
    std::lock_guard lock(s.mutex);
    if (s.udpUrls.empty()) return false;
    const UdpAddress& first = s.udpUrls.front();
    return !first.Host.empty() && first.Port != 0;
}

bool BrivoConfig::RunInMainThread(const std::function<void()>& action) {
    Dispatcher* mainThread = Config().mainThread.load();
    if (!mainThread) {
        action();
        return true;
    }
    return mainThread->RunSync(action);
}

BrivoConfig::WebSocketImplementations BrivoConfig::WebSocketImplementation() {
    return Config().webSocketImplementation.load();
}
void BrivoConfig::SetWebSocketImplementation(WebSocketImplementations implementation) {
    Config().webSocketImplementation.store(implementation);
}

std::string BrivoConfig::ClientKey() {
    State& s = Config();
    std::lock_guard lock(s.mutex);
    return s.clientKey;
}

std::optional<std::string> BrivoConfig::AppInfo() {
    State& s = Config();
    std::lock_guard lock(s.mutex);
    return s.appInfo;
}

std::optional<std::string> BrivoConfig::DebugId() {
    State& s = Config();
    std::lock_guard lock(s.mutex);
    return s.debugId;
}

std::vector<std::string> BrivoConfig::ServerWebSocketUrls() {
    State& s = Config();
    std::lock_guard lock(s.mutex);
    return s.webSocketUrls;
}

std::vector<BrivoConfig::UdpAddress> BrivoConfig::ServerUdpUrls() {
    State& s = Config();
    std::lock_guard lock(s.mutex);
    return s.udpUrls;
}

bool BrivoConfig::CompressionEnabled() { return Config().compressionEnabled.load(); }
void BrivoConfig::SetCompressionEnabled(bool enabled) { Config().compressionEnabled.store(enabled); }
std::int32_t BrivoConfig::MinMessageBytesToCompress() { return Config().minMessageBytesToCompress.load(); }
void BrivoConfig::SetMinMessageBytesToCompress(std::int32_t bytes) { Config().minMessageBytesToCompress.store(bytes); }
std::size_t BrivoConfig::MaxInflatedMessageBytes() { return Config().maxInflatedMessageBytes.load(); }
void BrivoConfig::SetMaxInflatedMessageBytes(std::size_t bytes) { Config().maxInflatedMessageBytes.store(bytes); }
std::size_t BrivoConfig::MaxMessageValues() { return Config().maxMessageValues.load(); }
void BrivoConfig::SetMaxMessageValues(std::size_t values) { Config().maxMessageValues.store(values); }

BrivoObjectPtr BrivoConfig::LoginParameters() {
    State& s = Config();
    std::lock_guard lock(s.mutex);
    return s.loginParameters;
}

void BrivoConfig::SetLoginParameters(BrivoObjectPtr parameters) {
    State& s = Config();
    std::lock_guard lock(s.mutex);
    s.loginParameters = std::move(parameters);
}

std::optional<std::string> BrivoConfig::LogReporterUrl() {
    State& s = Config();
    std::lock_guard lock(s.mutex);
    return s.logReporterUrl;
}

std::string BrivoConfig::PersistentDataPath() {
    State& s = Config();
    {
        std::lock_guard lock(s.mutex);
        if (s.persistentDataPath) return *s.persistentDataPath;
    }
    return DataFolder::Current()->Root().string();
}

void BrivoConfig::SetPersistentDataPath(std::string path) {
    State& s = Config();
    std::lock_guard lock(s.mutex);
    s.persistentDataPath = std::move(path);
}

std::int32_t BrivoConfig::ServerWebSocketUrlIndex() { return Config().webSocketUrlIndex.load(); }
std::int32_t BrivoConfig::ServerUdpUrlIndex() { return Config().udpUrlIndex.load(); }

}  // namespace Corvel::Brivo
