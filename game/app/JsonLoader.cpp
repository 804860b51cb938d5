/*
 * LoadJson does nothing once the runner is gone; otherwise it starts Load there. Load uses the
 * loader's own members after its wait, so the loader must outlive the routine.
 */
#include "game/app/JsonLoader.h"

#include "game/app/PendingHttpGet.h"
#include "platform/runtime/EngineLog.h"

#include <chrono>

JsonLoader::JsonLoader(Corvel::Component& runner, std::string url) : url(std::move(url)), runner_(&runner) {}

void JsonLoader::LoadJson() {
    if (Corvel::Component* runner = runner_.Get()) runner->StartRoutine(Load());
}

Corvel::Routine JsonLoader::Load() {
    auto get = PendingHttpGet::Start(runner_->engine(), url, std::chrono::milliseconds(TIMEOUT_MS));
    co_await get.Done();
    if (!get.Result().IsSuccess()) {
        Corvel::EngineLog::Log("[JsonLoader] " + url + ": " + get.ErrorText());
        co_return;
    }
    OnLoadColmlete.Raise(this, get.Result().BodyText());
}
