/*
 * Lets a test script what the level's collaborators answer and see what they were told. Queries
 * return plain public fields that the test sets. The controller and marks fakes append their
 * commands as text to a Trace owned by the test, so calls to both can be compared in one ordered
 * list, while the tutorial fake keeps its tap steps and a call count in fields of its own.
 */
#pragma once
// Recording stand-ins for the level's neighbours (controller, marks, tutorial, sequencer) that the
// hit test and the picture view find in the scene through their interfaces.

#include "game/level/ILevelController.h"
#include "game/level/ILevelLoader.h"
#include "game/level/IMarksController.h"
#include "game/level/ITutorialLogic.h"
#include "game/level/ITutorialStart.h"
#include "platform/engine/Component.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

using Trace = std::vector<std::string>;

struct FakeLevelController : Corvel::Component, ILevelController {
    explicit FakeLevelController(Trace* t) : trace(t) {}
    // Borrowed and used without a null test, so the list must outlive the component.
    Trace* trace;
    bool inLevel = true;
    int found = 0;
    Corvel::GameObject* container = nullptr;
    bool InLevel() const override { return inLevel; }
    int FoundDiffCount() const override { return found; }
    // Only records, for example "WriteZone 3"; found stays as the test set it.
    void WriteZone(int zoneInd) override { trace->push_back("WriteZone " + std::to_string(zoneInd)); }
    Corvel::GameObject* Container() const override { return container; }
    void HintUsed(int shapeIndex) override { trace->push_back("HintUsed " + std::to_string(shapeIndex)); }
    void OnHintClick(bool tutorial) override {
        trace->push_back(std::string("OnHintClick ") + (tutorial ? "true" : "false"));
    }
};

struct FakeMarks : Corvel::Component, IMarksController {
    explicit FakeMarks(Trace* t) : trace(t) {}
    Trace* trace;
    void ShowMark(int shapeIndex) override { trace->push_back("ShowMark " + std::to_string(shapeIndex)); }
    void ShowHint(int zoneIndex) override { trace->push_back("ShowHint " + std::to_string(zoneIndex)); }
};

// Implements both tutorial interfaces in one component, so a search for either can end at the same
// object and state.
struct FakeTutorial : Corvel::Component, ITutorialLogic, ITutorialStart {
    explicit FakeTutorial(Trace* t) : trace(t) {}
    // Kept but not written to: tutorial calls show in tapSteps and removeZoomCalls, not in the
    // trace.
    Trace* trace;
    bool inTutorial = false, inZoom = false, inTap = false;
    int removeZoomCalls = 0;
    // The tap steps started: their zones and places.
    std::vector<std::pair<int, Corvel::Vector2>> tapSteps;
    void SpawnTapStep(int ind, Corvel::Vector2 pos) override { tapSteps.emplace_back(ind, pos); }
    bool InTutorial() const override { return inTutorial; }
    bool InZoom() const override { return inZoom; }
    bool InTap() const override { return inTap; }
    void RemoveZoom() override { ++removeZoomCalls; }
};

struct FakeLevelLoader : Corvel::Component, ILevelLoader {
    // Null until a test assigns a level, which is also how "no level loaded" is played.
    std::shared_ptr<Level> current;
    std::shared_ptr<Level> CurrentLevelData() const override { return current; }
};
