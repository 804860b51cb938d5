#pragma once
// A loopback level-content host: serves a generated content tree (the folder that
// `corvel-levelgen tree <dir>` writes: "vlx/5-9c/" with the level files, "images.json" and
// "hashes.json", and "vlx/version.json" beside it) from two roots on one HttpHost, a main and a
// fallback, with scripted failures per root and file.
//
// Threads: every member is safe from any thread (the HttpHost answers on its own threads).

#include "tests/peers/HttpHost.h"

#include <filesystem>
#include <string>

namespace Corvel::Test {

class ContentHost {
public:
    enum class Root { Main, Fallback };
    enum class Failure {
        ServerError,  // 500
        Timeout,      // held until the host stops, so the client's time-out ends it
        Truncated,    // the first part of the file only
        CorruptJpeg,  // a byte in the middle of the picture data flipped
    };
    static constexpr const char* CONTENT_PATH = "vlx/5-9c/";

    // Serves every file of the tree; a tree that cannot be read throws.
    explicit ContentHost(const std::filesystem::path& tree);

    // The root URL ("http://127.0.0.1:PORT/main/vlx/5-9c/").
    std::string RootUrl(Root root) const;
    // Makes `file` ("12_0.jpg", "images.json", ...) under one root fail from now on.
    void Fail(Root root, const std::string& file, Failure failure);
    // Serves the file as generated again.
    void Restore(Root root, const std::string& file);
    std::size_t RequestCount(Root root, const std::string& file) const;

    HttpHost& Http() { return host_; }

private:
    std::string Path(Root root, const std::string& file) const;
    std::string Body(const std::string& file) const;

    std::filesystem::path tree_;
    HttpHost host_;
};

}  // namespace Corvel::Test
