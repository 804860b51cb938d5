#pragma once
// JsonLoader: fetches a text over HTTP on a component's routine and raises OnLoadColmlete with the
// loader and the body; a failure is only logged (OnLoadFailed is raised by nothing).

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/runtime/Event.h"

#include <string>

class JsonLoader {
public:
    static constexpr int TIMEOUT_MS = 30000;

    JsonLoader(Corvel::Component& runner, std::string url);

    std::string url;
    Corvel::Event<JsonLoader*, std::string> OnLoadColmlete;
    Corvel::Event<JsonLoader*, std::string> OnLoadFailed;

    void LoadJson();

private:
    Corvel::Routine Load();
    Corvel::Ref<Corvel::Component> runner_;
};
