#pragma once
// The local server's HTTP side (cpp-httplib on 127.0.0.1; an ephemeral port unless one is
// chosen):
//   GET  /tables/version.json              the table version index {"tables": [{"name", "version"}]}
//   GET  /tables/<version>_<name>.json.gz  each table, gzip-compressed JSON
//   GET  /vlx/...                          the level content tree under the content folder
//   GET  /pictures/<id>/picture/?width=W&height=H   a profile picture drawn for the id (PNG)
//   POST /logs                             a log upload (JSON, the client key as bearer token)
//   GET  /remote_config.json               the remote configuration that names this server
// Anything else is 404. A log upload that is not authorised is 401, one that is no JSON object
// with a "list" array is 400 (each with one log line), one above MAX_UPLOAD_BYTES is 413.
//
// Threads: every member is safe from any thread; requests are answered on the site's own threads.

#include "server/GameStore.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Corvel::Server {

struct ServerTable {
    std::string name;
    std::int64_t version = 1;
    std::string json;
};

struct HttpSiteOptions {
    std::uint16_t port = 0;
    std::filesystem::path contentFolder;  // holds "vlx/"; none: no content
    std::string clientKey;
    std::string remoteConfigJson;  // 404 while empty
    std::vector<ServerTable> tables;
};

class HttpSite {
public:
    static constexpr std::size_t MAX_UPLOAD_BYTES = 4u * 1024u * 1024u;
    static constexpr int MAX_PICTURE_SIDE = 512;
    static constexpr const char* TABLES_PATH = "/tables/";
    static constexpr const char* LOGS_PATH = "/logs";
    static constexpr const char* PICTURES_PATH = "/pictures/";
    static constexpr const char* CONTENT_PATH = "/vlx";
    static constexpr const char* REMOTE_CONFIG_PATH = "/remote_config.json";

    // Listens at once; throws std::runtime_error when the port cannot be bound. `store` keeps
    // the uploaded logs and must outlive the site.
    HttpSite(HttpSiteOptions options, GameStore& store);
    ~HttpSite();
    HttpSite(const HttpSite&) = delete;
    HttpSite& operator=(const HttpSite&) = delete;

    std::uint16_t Port() const;
    void Stop();
    // What /remote_config.json answers from now on.
    void SetRemoteConfig(std::string json);

    // The picture the site draws for `id`: a disc of a colour taken from the id on a lighter
    // ground.
    static std::vector<std::uint8_t> ProfilePicturePng(const std::string& id, int width, int height);
    // gzip of `text`.
    static std::string Gzip(const std::string& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Corvel::Server
