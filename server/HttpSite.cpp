/*
 * Serves tables, content files, pictures and a remote configuration over HTTP and takes in log
 * uploads. The constructor prepares the table answers, registers the routes, binds the port and
 * then starts a thread that runs the server loop; the handlers work on the shared Impl. Uploads
 * are checked, split into one row per record and passed to the GameStore. After construction the
 * remote configuration is the one answer that can change, so it has a mutex. Stop(), which the
 * destructor also calls, ends the loop and joins the thread.
 */
#include "server/HttpSite.h"

#include "server/HttpLib.h"
#include "server/WebSocketPeer.h"

#include "platform/engine/ImageCodec.h"
#include "platform/runtime/EngineLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace Corvel::Server {

namespace {

constexpr int SITE_THREADS = 8;
constexpr int KEEP_ALIVE_TIMEOUT_S = 1;  // bounds how long Stop() waits for idle connections

// The whole text must be a number: "" and "12px" give the fallback, as does a number too large for
// int. A number that parses is clamped, so "9999" becomes 512 and "-5" becomes 1.
int ParseSide(const std::string& text, int fallback) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return fallback;
    return std::clamp(value, 1, HttpSite::MAX_PICTURE_SIDE);
}

}  // namespace

struct HttpSite::Impl {
    HttpSiteOptions options;
    GameStore& store;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Filled in the constructor before the server thread starts and only read afterwards, so
    // handlers use it without the mutex; the same holds for tableFiles.
    std::string versionIndex;
    // Guards remoteConfig, which SetRemoteConfig() may replace while a handler is reading it.
    std::mutex mutex;
    std::string remoteConfig;
    std::map<std::string, std::string> tableFiles;  // path -> gzip bytes

    Impl(HttpSiteOptions o, GameStore& s) : options(std::move(o)), store(s) {
        // The ordered JSON type keeps "name" before "version" in the index; the plain type would
        // sort the keys.
        nlohmann::ordered_json index = {{"tables", nlohmann::ordered_json::array()}};
        for (const auto& table : options.tables) {
            index["tables"].push_back({{"name", table.name}, {"version", table.version}});
            // The key is the full request path: version 3 of a table "items" is stored under
            // /tables/3_items.json.gz. Compressing here, once per table, spares each request the
            // work.
            tableFiles[std::string(TABLES_PATH) + std::to_string(table.version) + "_" + table.name + ".json.gz"] =
                Gzip(table.json);
        }
        versionIndex = index.dump();
        remoteConfig = options.remoteConfigJson;
    }

    void Upload(const httplib::Request& req, httplib::Response& res) {
        const std::string bearer = "Bearer " + options.clientKey;
        // The key is checked before the body is parsed, so an upload without it costs no JSON
        // work.
        if (req.get_header_value("Authorization") != bearer) {
            EngineLog::Warning("[HttpSite] refused a log upload without the client key");
            res.status = 401;
            res.set_content("unauthorised", "text/plain");
            return;
        }
        // With exceptions turned off, malformed JSON comes back as a discarded value, which the
        // next check turns into a 400.
        const auto body = nlohmann::json::parse(req.body, nullptr, false);
        // The order matters: `body` is const, and indexing a const JSON object with a missing key
        // is undefined, so contains() must come before body["list"].
        if (body.is_discarded() || !body.is_object() || !body.contains("list") || !body["list"].is_array()) {
            EngineLog::Warning("[HttpSite] refused a log upload that is no JSON object with a \"list\" array (" +
                               std::to_string(req.body.size()) + " bytes)");
            res.status = 400;
            res.set_content("bad upload", "text/plain");
            return;
        }
        // Each record keeps the upload's own fields (who sent it, which version), so that it
        // reads alone.
        std::vector<std::string> rows;
        for (const auto& record : body["list"]) {
            nlohmann::json row = nlohmann::json::object();
            for (const char* key : {"connectionID", "userID", "version", "platform"}) {
                if (body.contains(key)) row[key] = body[key];
            }
            // Nesting the record keeps its own fields from colliding with the four copied above.
            row["record"] = record;
            rows.push_back(row.dump());
        }
        // Taken once, in whole seconds since the Unix epoch, so the rows of one upload share a
        // time.
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        try {
            // A store failure is answered with 500 here, so the client is not told that its
            // records were kept. An empty list passes and reports 0.
            store.AppendLogs(rows, now);
        } catch (const std::exception& e) {
            EngineLog::Error(std::string("[HttpSite] a log upload could not be kept: ") + e.what());
            res.status = 500;
            res.set_content("not kept", "text/plain");
            return;
        }
        res.set_content("{\"kept\":" + std::to_string(rows.size()) + "}", "application/json");
    }

    void Picture(const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.matches[1];
        const int width = ParseSide(req.has_param("width") ? req.get_param_value("width") : "", 100);
        // The width stands in for a missing or unreadable height: width=200 alone gives 200 by
        // 200, and no parameters give 100 by 100.
        const int height = ParseSide(req.has_param("height") ? req.get_param_value("height") : "", width);
        const auto png = ProfilePicturePng(id, width, height);
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    }
};

HttpSite::HttpSite(HttpSiteOptions options, GameStore& store) : impl_(std::make_unique<Impl>(std::move(options), store)) {
    // The handlers capture this raw pointer. It stays valid for them because the destructor runs
    // Stop(), which joins the server thread, before impl_ is released.
    Impl* impl = impl_.get();
    auto& server = impl->server;
    // The library takes ownership of the queue and deletes it when the loop ends.
    server.new_task_queue = [] { return new httplib::ThreadPool(SITE_THREADS); };
    server.set_keep_alive_timeout(KEEP_ALIVE_TIMEOUT_S);
    server.set_payload_max_length(MAX_UPLOAD_BYTES);
    server.Get("/tables/(.*)", [impl](const httplib::Request& req, httplib::Response& res) {
        // The index shares the /tables/ prefix but is not in tableFiles, so it has to be matched
        // before the lookup.
        if (req.path == std::string(TABLES_PATH) + "version.json") {
            res.set_content(impl->versionIndex, "application/json");
            return;
        }
        auto it = impl->tableFiles.find(req.path);
        if (it == impl->tableFiles.end()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        res.set_content(it->second, "application/gzip");
    });
    server.Get(R"(/pictures/([^/]+)/picture/?)",
               [impl](const httplib::Request& req, httplib::Response& res) { impl->Picture(req, res); });
    server.Post(LOGS_PATH, [impl](const httplib::Request& req, httplib::Response& res) { impl->Upload(req, res); });
    server.Get(REMOTE_CONFIG_PATH, [impl](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(impl->mutex);
        if (impl->remoteConfig.empty()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        res.set_content(impl->remoteConfig, "application/json");
    });
    // The library refuses paths that climb out of the folder.
    if (!impl->options.contentFolder.empty() &&
        !server.set_mount_point(CONTENT_PATH, (impl->options.contentFolder / "vlx").string())) {
        throw std::runtime_error("HttpSite: no content folder at " + (impl->options.contentFolder / "vlx").string());
    }
    // Port 0 lets the system choose one, and the number chosen is returned. Both ways yield -1 on
    // failure, which the next check turns into an exception.
    impl->port = impl->options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                                         : (server.bind_to_port("127.0.0.1", impl->options.port) ? impl->options.port : -1);
    if (impl->port <= 0) throw std::runtime_error("HttpSite: cannot bind 127.0.0.1:" + std::to_string(impl->options.port));
    // Started last, once the routes are set and the port is bound, so Port() is final when the
    // constructor returns and a throw above leaves no thread behind.
    impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
}

HttpSite::~HttpSite() { Stop(); }

void HttpSite::SetRemoteConfig(std::string json) {
    std::lock_guard lock(impl_->mutex);
    impl_->remoteConfig = std::move(json);
}

std::uint16_t HttpSite::Port() const { return static_cast<std::uint16_t>(impl_->port); }

void HttpSite::Stop() {
    // After the first Stop() the thread is no longer joinable, so the destructor's call does
    // nothing.
    if (!impl_->thread.joinable()) return;
    // stop() before the loop has started would be lost; wait for it first.
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    impl_->server.stop();
    // Returns once listen_after_bind() has ended, so no handler uses Impl after this.
    impl_->thread.join();
}

std::vector<std::uint8_t> HttpSite::ProfilePicturePng(const std::string& id, int width, int height) {
    // Clamped again because callers can come here without ParseSide(); a side of 0 or less becomes
    // 1.
    width = std::clamp(width, 1, MAX_PICTURE_SIDE);
    height = std::clamp(height, 1, MAX_PICTURE_SIDE);
    const std::uint32_t hash = static_cast<std::uint32_t>(std::hash<std::string>{}(id));
    // Each channel takes seven bits of the hash and lands in 64 to 191: a hash of 0x010203 gives
    // 67, 66, 65. The hash is steady within one run, but the standard does not promise it across
    // runs.
    const std::uint8_t colour[3] = {static_cast<std::uint8_t>(64 + (hash & 0x7F)),
                                    static_cast<std::uint8_t>(64 + ((hash >> 8) & 0x7F)),
                                    static_cast<std::uint8_t>(64 + ((hash >> 16) & 0x7F))};
    RgbaImage image;
    image.width = width;
    image.height = height;
    // Four bytes per pixel; the cast makes the product a size_t instead of an int.
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    const double cx = width / 2.0, cy = height / 2.0, r = std::min(width, height) * 0.4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The half moves the test to the pixel's centre, which keeps the disc symmetric: at
            // width 100 the outer columns lie at -49.5 and 49.5.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const bool inside = dx * dx + dy * dy <= r * r;
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            // The ground keeps a quarter of the colour's distance from white: 64 becomes 255 - 191
            // / 4 = 208, and 191 becomes 239.
            for (int c = 0; c < 3; ++c) p[c] = inside ? colour[c] : static_cast<std::uint8_t>(255 - (255 - colour[c]) / 4);
            p[3] = 255;
        }
    }
    return EncodePng(image);
}

std::string HttpSite::Gzip(const std::string& text) {
    // The qualifier is needed: a plain Gzip here would name this member function, not the
    // namespace's.
    const Bytes packed = Server::Gzip(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return std::string(packed.begin(), packed.end());
}

}  // namespace Corvel::Server
