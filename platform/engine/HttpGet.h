#pragma once
// IHttpGet: the host's HTTP GET as the game sees it.
//
// Contract:
// - Get returns at once and never calls back inside the call.
// - The callback runs exactly once, on the main thread (inside a later frame's dispatcher step):
//   with the answer, with a transport error, or with the error "timeout" once `timeout` has passed
//   on the host's clock.
// - A request's callback is dropped, not run, once the host shuts down.
// The real implementation goes over the libcurl client; tests use ScriptedHttp.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Corvel {

struct HttpGetResult {
    int status = 0;                  // 0 when no response arrived
    std::vector<std::uint8_t> body;  // empty on error
    std::string error;               // empty when a response arrived

    bool Completed() const { return error.empty(); }
    bool IsSuccess() const { return Completed() && status >= 200 && status <= 299; }
    std::string BodyText() const { return std::string(body.begin(), body.end()); }
};

class IHttpGet {
public:
    using Callback = std::function<void(const HttpGetResult&)>;
    virtual ~IHttpGet() = default;
    virtual void Get(const std::string& url, std::chrono::milliseconds timeout, Callback done) = 0;
};

}  // namespace Corvel
