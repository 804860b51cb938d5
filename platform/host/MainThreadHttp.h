#pragma once
// The engine host's HTTP GET whose answer arrives on the main thread.
//
// Contract: Get returns at once; the transfer runs on the worker pool and the callback is posted
// to the dispatcher, so it runs inside a later Pump() on the main thread, never inside Get. After
// the dispatcher's Shutdown the answer is dropped. The dispatcher must outlive every request
// (Dispatcher::Main() does). Get may be called from any thread.

#include "platform/engine/HttpGet.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/Dispatcher.h"

#include <chrono>
#include <functional>
#include <string>

namespace Corvel {

class MainThreadHttp {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    explicit MainThreadHttp(Dispatcher& dispatcher = Dispatcher::Main()) : dispatcher_(&dispatcher) {}

    void Get(std::string url, std::chrono::milliseconds timeout, Callback done,
             CancellationToken cancel = {}) const;

private:
    Dispatcher* dispatcher_;
};

// The engine host's IHttpGet over the libcurl client: a time-out answers with the error "timeout",
// any other failure with the client's error text.
class EngineHttpGet final : public IHttpGet {
public:
    explicit EngineHttpGet(Dispatcher& dispatcher = Dispatcher::Main()) : http_(dispatcher) {}
    void Get(const std::string& url, std::chrono::milliseconds timeout, Callback done) override;

private:
    MainThreadHttp http_;
};

}  // namespace Corvel
