#include "game/app/JsonLoader.h"

#include "platform/engine/Engine.h"
#include "platform/engine/HttpGet.h"
#include "platform/runtime/EngineLog.h"

#include <chrono>
#include <memory>
#include <optional>

JsonLoader::JsonLoader(Corvel::Component& runner, std::string url) : url(std::move(url)), runner_(&runner) {}

void JsonLoader::LoadJson() {
    if (Corvel::Component* runner = runner_.Get()) runner->StartRoutine(Load());
}

Corvel::Routine JsonLoader::Load() {
    auto result = std::make_shared<std::optional<Corvel::HttpGetResult>>();
    Corvel::IHttpGet* http = runner_ ? runner_->engine().Http() : nullptr;
    if (http)
        http->Get(url, std::chrono::milliseconds(TIMEOUT_MS), [result](const Corvel::HttpGetResult& r) { *result = r; });
    else
        *result = Corvel::HttpGetResult{0, {}, "no HTTP client"};
    co_await Corvel::WaitUntil([result] { return result->has_value(); });
    const auto& answer = **result;
    if (!answer.IsSuccess()) {
        Corvel::EngineLog::Log("[JsonLoader] " + url + ": " +
                               (answer.error.empty() ? "HTTP " + std::to_string(answer.status) : answer.error));
        co_return;
    }
    OnLoadColmlete.Raise(this, answer.BodyText());
}
