#pragma once
// LevelViewSession: the level view's stand-in for the level session, until the session itself
// exists. It gives the hit test and the picture view the neighbours they look for (a running
// level, its shapes, the marks) and says each find and miss in the log; it keeps no timer, no
// hints and no score of its own.

#include "game/level/ILevelController.h"
#include "game/level/ILevelLoader.h"
#include "game/level/IMarksController.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

#include <memory>

class LevelViewSession : public Corvel::Component, public ILevelController, public ILevelLoader, public IMarksController {
public:
    std::shared_ptr<Level> level;
    Corvel::Ref<Corvel::Text> counter;  // "Found 1 of 5"

    bool InLevel() const override { return !Complete(); }
    int FoundDiffCount() const override { return found_; }
    void WriteZone(int zoneInd) override;
    Corvel::GameObject* Container() const override { return nullptr; }
    std::shared_ptr<Level> CurrentLevelData() const override { return level; }
    void ShowMark(int shapeIndex) override {}
    void ShowHint(int zoneIndex) override {}

    bool Complete() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void ShowCount();
    int found_ = 0;
};
