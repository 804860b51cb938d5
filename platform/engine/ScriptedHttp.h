#pragma once
// ScriptedHttp: the test double of IHttpGet. A test scripts answers per URL; each Get is recorded
// and answered on the main thread through the dispatcher after the scripted delay (real time).
// A URL without a script gets no answer until its time-out, then the error "timeout".

#include "platform/engine/HttpGet.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace Corvel {

class Dispatcher;

class ScriptedHttp : public IHttpGet {
public:
    struct Answer {
        HttpGetResult result;
        std::chrono::milliseconds delay{0};
    };

    explicit ScriptedHttp(Dispatcher& dispatcher) : dispatcher_(&dispatcher) {}

    // Every later Get of `url` is answered with `answer` (until changed or removed).
    void Script(const std::string& url, Answer answer) { scripts_[url] = std::move(answer); }
    void ScriptText(const std::string& url, int status, const std::string& body,
                    std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    void ScriptError(const std::string& url, const std::string& error,
                     std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    void Unscript(const std::string& url) { scripts_.erase(url); }

    void Get(const std::string& url, std::chrono::milliseconds timeout, Callback done) override;
    const std::vector<std::string>& Requests() const { return requests_; }

private:
    Dispatcher* dispatcher_;
    std::map<std::string, Answer> scripts_;
    std::vector<std::string> requests_;
};

}  // namespace Corvel
