/*
 * Parks the calling thread on the clock and lets the client's callback, the deadline or the
 * caller's token end that sleep; which of them won is settled afterwards from the done flag, read
 * under the mutex.
 */
#include "backend/tables/TimedHttpGet.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Corvel::Brivo {

namespace {

struct Race {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    HttpResponse response;
    CancellationSource wake;   // ends the sleep on the clock
    CancellationSource abort;  // ends the transfer
};

}  // namespace

TimedHttpGetResult TimedHttpGet(const HttpClient& client, Clock& clock, const std::string& url,
                                Clock::Duration limit, const CancellationToken& token, std::size_t maxBodyBytes) {
    TimedHttpGetResult result;
    if (token.IsCancelled()) return result;

    // Shared, because the client's callback still touches finished and wake after it has released
    // the mutex, when this function may already have returned.
    auto race = std::make_shared<Race>();
    const auto deadline = clock.Now() + limit;
    auto registration = token.OnCancel([race] { race->wake.Cancel(); });

    HttpOptions options;
    options.cancel = race->abort.Token();
    options.maxBodyBytes = maxBodyBytes;
    client.GetAsync(url, options, [race](HttpResponse response) {
        {
            std::lock_guard lock(race->mutex);
            race->response = std::move(response);
            race->done = true;
        }
        race->finished.notify_all();
        race->wake.Cancel();
    });

    clock.SleepUntil(deadline, race->wake.Token());

    std::unique_lock lock(race->mutex);
    if (race->done) {
        // A response that is already there wins over a deadline reached at the same moment.
        result.outcome = TimedHttpGetResult::Outcome::Completed;
        result.response = std::move(race->response);
        return result;
    }
    lock.unlock();
    // The callback locks the same mutex, so a client that runs it from inside Cancel would
    // deadlock if the lock were still held.
    race->abort.Cancel();
    lock.lock();
    race->finished.wait(lock, [&] { return race->done; });
    // A token cancelled while the abort is waited for also counts as Cancelled.
    result.outcome = token.IsCancelled() ? TimedHttpGetResult::Outcome::Cancelled
                                         : TimedHttpGetResult::Outcome::DeadlinePassed;
    return result;
}

}  // namespace Corvel::Brivo
