/*
 * Registers each regular file of a content tree with one HttpHost under both "/main/" and
 * "/fallback/", then lets a test replace the answer of a single path. Fail and Restore build the
 * same path through Path and read the file again from the tree, so the tree has to stay on disk
 * for as long as they are used.
 */
#include "tests/peers/ContentHost.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Corvel::Test {

namespace {
const char* Base(ContentHost::Root root) { return root == ContentHost::Root::Main ? "main" : "fallback"; }
}  // namespace

ContentHost::ContentHost(const std::filesystem::path& tree) : tree_(tree) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
        if (!entry.is_regular_file()) continue;
        auto relative = std::filesystem::relative(entry.path(), tree).generic_string();
        std::ifstream in(entry.path(), std::ios::binary);
        // Stops at the first file that cannot be opened, so a test does not start with part of its
        // content.
        if (!in) throw std::runtime_error("content tree unreadable: " + entry.path().string());
        std::string body{std::istreambuf_iterator<char>(in), {}};
        auto type = relative.ends_with(".jpg") ? "image/jpeg" : "application/json";
        for (auto root : {Root::Main, Root::Fallback})
            host_.SetFile("/" + std::string(Base(root)) + "/" + relative, body, type);
    }
}

std::string ContentHost::RootUrl(Root root) const { return host_.Base(Base(root)) + CONTENT_PATH; }

std::string ContentHost::Path(Root root, const std::string& file) const {
    return "/" + std::string(Base(root)) + "/" + CONTENT_PATH + file;
}

std::string ContentHost::Body(const std::string& file) const {
    // A file that cannot be opened gives an empty string here, while the constructor throws.
    std::ifstream in(tree_ / CONTENT_PATH / file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void ContentHost::Fail(Root root, const std::string& file, Failure failure) {
    HttpHost::Reply reply;
    auto body = Body(file);
    switch (failure) {
        case Failure::ServerError:
            reply.status = 500;
            reply.body = "Internal Server Error";
            break;
        case Failure::Timeout:
            reply.body = body;
            reply.hold = true;
            break;
        case Failure::Truncated:
            // Asks for a cut after a third of the body, so 900 bytes are cut at 300.
            reply.body = HttpHost::Truncated(body, body.size() / 3);
            break;
        case Failure::CorruptJpeg:
            // The header stays, so the file still looks like a JPEG; the scan data does not decode.
            reply.body = body.substr(0, std::min<std::size_t>(body.size(), 200)) + std::string(body.size() > 200 ? body.size() - 200 : 0, '\xff');
            break;
    }
    host_.SetReply(Path(root, file), reply);
}

void ContentHost::Restore(Root root, const std::string& file) {
    // Setting the file again for the same path is what takes the place of the failing reply.
    host_.SetFile(Path(root, file), Body(file), file.ends_with(".jpg") ? "image/jpeg" : "application/json");
}

std::size_t ContentHost::RequestCount(Root root, const std::string& file) const {
    return host_.RequestCount(Path(root, file));
}

}  // namespace Corvel::Test
