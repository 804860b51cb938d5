#pragma once
// A GET that races a deadline on an injectable clock: the first of the response, the deadline or
// the token's cancellation ends it. When the deadline or the token wins, the request is aborted
// and waited for, so nothing of it is left running when this returns.
//
// Blocks the calling thread (a worker); the transfer itself runs on the HTTP client's pool.

#include "platform/net/HttpClient.h"
#include "platform/runtime/CancellationToken.h"
#include "platform/runtime/Clock.h"

#include <cstddef>
#include <string>

namespace Corvel::Brivo {

struct TimedHttpGetResult {
    enum class Outcome { Completed, DeadlinePassed, Cancelled };
    Outcome outcome = Outcome::Cancelled;
    // The transfer's result; meaningful only when Completed (it may still carry an HttpError).
    HttpResponse response;
};

TimedHttpGetResult TimedHttpGet(const HttpClient& client, Clock& clock, const std::string& url,
                                Clock::Duration limit, const CancellationToken& token,
                                std::size_t maxBodyBytes = 0);

}  // namespace Corvel::Brivo
