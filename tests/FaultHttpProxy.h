#pragma once
// An HTTP proxy for tests in front of the local server program's HTTP side (127.0.0.1, an
// ephemeral port): GET requests pass to the program unless a rule whose text the path contains
// spoils them: a 500, a stall (the request is held, unanswered, until the rule is cleared or the
// proxy stops, so only the client's own time-out ends it), or the program's reply cut off after
// half its body (the full length announced, then the connection closed).
//
// Threads: every member is safe from any thread; requests are answered on the proxy's threads.

#include "server/HttpLib.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Corvel::Testing {

class FaultHttpProxy {
public:
    enum class Fault { ServerError, Stall, Truncated };

    explicit FaultHttpProxy(std::uint16_t upstreamPort) : upstreamPort_(upstreamPort) {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Answer(request, response);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Bound and listening already: connections wait in the backlog until the loop accepts.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~FaultHttpProxy() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    FaultHttpProxy(const FaultHttpProxy&) = delete;
    FaultHttpProxy& operator=(const FaultHttpProxy&) = delete;

    // "http://127.0.0.1:PORT"
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Spoils every later request whose path contains `fragment`.
    void Fail(const std::string& fragment, Fault fault) {
        std::lock_guard lock(mutex_);
        rules_[fragment] = fault;
    }
    // Lets every request pass again, the stalled ones too.
    void ClearFaults() {
        {
            std::lock_guard lock(mutex_);
            rules_.clear();
            ++generation_;
        }
        released_.notify_all();
    }
    // Requests seen whose path contains `fragment`.
    std::size_t RequestCount(const std::string& fragment) const {
        std::lock_guard lock(mutex_);
        std::size_t count = 0;
        for (const auto& path : paths_) count += path.find(fragment) != std::string::npos;
        return count;
    }

private:
    std::optional<Fault> RuleFor(const std::string& path) {
        std::lock_guard lock(mutex_);
        paths_.push_back(path);
        for (const auto& [fragment, fault] : rules_) {
            if (path.find(fragment) != std::string::npos) return fault;
        }
        return std::nullopt;
    }

    void Answer(const httplib::Request& request, httplib::Response& response) {
        const auto fault = RuleFor(request.path);
        if (fault == Fault::ServerError) {
            response.status = 500;
            response.set_content("spoiled on purpose", "text/plain");
            return;
        }
        if (fault == Fault::Stall) {
            std::unique_lock lock(mutex_);
            const auto generation = generation_;
            released_.wait(lock, [&] { return stopping_ || generation_ != generation; });
            response.status = 503;
            return;
        }
        httplib::Client upstream("127.0.0.1", upstreamPort_);
        std::string target = request.path;
        if (!request.params.empty()) target += "?" + httplib::detail::params_to_query_str(request.params);
        const auto result = upstream.Get(target);
        if (!result) {
            response.status = 502;
            return;
        }
        response.status = result->status;
        const std::string type = result->get_header_value("Content-Type");
        if (fault != Fault::Truncated || result->body.size() < 2) {
            response.set_content(result->body, type);
            return;
        }
        auto body = std::make_shared<std::string>(result->body);
        response.set_content_provider(body->size(), type, [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset == 0) sink.write(body->data(), body->size() / 2);
            return offset == 0;  // false after the first half: the connection is dropped
        });
    }

    std::uint16_t upstreamPort_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, Fault> rules_;
    std::vector<std::string> paths_;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
};

}  // namespace Corvel::Testing
