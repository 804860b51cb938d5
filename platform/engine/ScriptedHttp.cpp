/*
 * Answers each request from the script table by posting its callback to the dispatcher, so a
 * callback never runs inside Get itself.
 */
#include "platform/engine/ScriptedHttp.h"

#include "platform/runtime/Dispatcher.h"

namespace Corvel {

namespace {
HttpGetResult TimedOut() {
    HttpGetResult r;
    r.error = "timeout";
    return r;
}
}  // namespace

void ScriptedHttp::ScriptText(const std::string& url, int status, const std::string& body,
                              std::chrono::milliseconds delay) {
    Answer a;
    a.result.status = status;
    a.result.body.assign(body.begin(), body.end());
    a.delay = delay;
    Script(url, std::move(a));
}

void ScriptedHttp::ScriptError(const std::string& url, const std::string& error, std::chrono::milliseconds delay) {
    Answer a;
    a.result.error = error;
    a.delay = delay;
    Script(url, std::move(a));
}

void ScriptedHttp::Get(const std::string& url, std::chrono::milliseconds timeout, Callback done) {
    requests_.push_back(url);
    auto it = scripts_.find(url);
    const bool bounded = timeout.count() > 0;
    // A scripted delay longer than the time-out counts as no answer: 300 ms against 200 ms gives
    // "timeout" after 200 ms, while an equal delay is still answered.
    if (it == scripts_.end() || (bounded && it->second.delay > timeout)) {
        // An unanswered request ends with its time-out (an unbounded one never ends).
        if (bounded) dispatcher_->PostAfter(timeout, [done] { done(TimedOut()); });
        return;
    }
    // The result is copied at request time, so scripting the URL anew does not alter a pending
    // answer.
    dispatcher_->PostAfter(it->second.delay, [done, result = it->second.result] { done(result); });
}

}  // namespace Corvel
