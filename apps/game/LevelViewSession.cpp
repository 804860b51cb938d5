#include "apps/game/LevelViewSession.h"

#include "platform/runtime/EngineLog.h"
#include "platform/ui/GameEvents.h"

#include <string>

void LevelViewSession::Start() {
    auto& events = Corvel::GameEvents::Of(engine());
    events.Bind("OnFindClick", *this, [this] {
        ++found_;
        ShowCount();
        const int total = level ? static_cast<int>(level->shapes.size()) : 0;
        Corvel::EngineLog::Log("[LevelView] found " + std::to_string(found_) + " of " + std::to_string(total));
        if (Complete()) {
            Corvel::EngineLog::Log("[LevelView] all differences found");
            OnLevelComplete.Raise();
        }
    });
    events.Bind("OnMissClick", *this, [] { Corvel::EngineLog::Log("[LevelView] missed"); });
    ShowCount();
    OnLevelStarted.Raise();
}

void LevelViewSession::OnDestroy() { Corvel::GameEvents::Of(engine()).UnbindOwner(*this); }

void LevelViewSession::WriteZone(int zoneInd) {
    Corvel::EngineLog::Log("[LevelView] zone " + std::to_string(zoneInd) + " found");
}

bool LevelViewSession::Complete() const { return level && found_ >= static_cast<int>(level->shapes.size()); }

void LevelViewSession::ShowCount() {
    if (auto* text = counter.Get())
        text->SetText("Found " + std::to_string(found_) + " of " + std::to_string(level ? level->shapes.size() : 0));
}
