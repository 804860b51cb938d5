/*
 * Starts an HTTP GET and passes its answer to a waiting routine through one shared slot.
 */
#include "game/app/PendingHttpGet.h"

PendingHttpGet PendingHttpGet::Start(Corvel::Engine& engine, const std::string& url, std::chrono::milliseconds timeout) {
    PendingHttpGet get;
    // The callback and Done's condition share ownership of the slot, so it stays alive even after
    // the PendingHttpGet is gone.
    auto result = get.result_;
    if (Corvel::IHttpGet* http = engine.Http())
        http->Get(url, timeout, [result](const Corvel::HttpGetResult& answer) { *result = answer; });
    else
        *result = Corvel::HttpGetResult{0, {}, "no HTTP client"};
    return get;
}

Corvel::Wait PendingHttpGet::Done() const {
    return Corvel::WaitUntil([result = result_] { return result->has_value(); });
}

std::string PendingHttpGet::ErrorText() const {
    const auto& answer = Result();
    return answer.error.empty() ? "HTTP " + std::to_string(answer.status) : answer.error;
}
