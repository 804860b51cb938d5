/*
 * Turns each started attempt into a single close report, using started_ and a running attempt
 * number under one mutex. Connect numbers the attempt and posts Fail with that number; Disconnect
 * clears the flag and raises the number, so a queued Fail no longer matches.
 */
#include "backend/transport/UnavailableKcpTransport.h"

#include "backend/record/DebugLogger.h"
#include "platform/runtime/WorkerPool.h"

namespace Corvel::Brivo {

std::shared_ptr<UnavailableKcpTransport> UnavailableKcpTransport::Create() {
    return std::make_shared<UnavailableKcpTransport>();
}

void UnavailableKcpTransport::Connect() {
    std::uint64_t attempt = 0;
    {
        std::lock_guard lock(mutex_);
        if (started_) return;
        started_ = true;
        attempt = ++attempt_;
    }
    std::weak_ptr<UnavailableKcpTransport> weak = weak_from_this();
    WorkerPool::Shared().Run([weak, attempt] {
        if (auto self = weak.lock()) self->Fail(attempt);
    });
}

void UnavailableKcpTransport::Fail(std::uint64_t attempt) {
    {
        std::lock_guard lock(mutex_);
        // Connect makes attempt 1, Disconnect moves the number to 2 and a new Connect makes 3: the
        // task holding 1 stops here although started_ is true again.
        if (!started_ || attempt != attempt_) return;
        // Cleared before the handler runs, so the handler may call Connect again.
        started_ = false;
    }
    DebugLogger::Log("[BrivoClient] UDP transport unavailable in this build");
    if (ConnectionClosedHandler) ConnectionClosedHandler();
}

void UnavailableKcpTransport::Disconnect() {
    std::lock_guard lock(mutex_);
    started_ = false;
    ++attempt_;
}

bool UnavailableKcpTransport::Started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

}  // namespace Corvel::Brivo
