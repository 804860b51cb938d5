#pragma once
// ILevelController: what the hit test, the picture view, the marks and the tutorial use of the
// level session (the level controller implements it; its component is found in the scene through
// this interface).
// Main thread only; the events are raised on it.

#include "platform/runtime/Event.h"

namespace Corvel {
class GameObject;
}

class ILevelController {
public:
    virtual ~ILevelController() = default;

    // The countdown runs and taps count.
    virtual bool InLevel() const = 0;
    // Zones found in the running level.
    virtual int FoundDiffCount() const = 0;
    // Records a find before it is counted.
    virtual void WriteZone(int zoneInd) = 0;
    // The running level's counter slots (`container`): child k is the slot of the (k+1)-th find,
    // and each slot's child 1 carries the particle force field. nullptr when none is chosen.
    virtual Corvel::GameObject* Container() const = 0;
    // Zone `shapeIndex` is found: its hint, if any, is closed (each of its marks calls this).
    virtual void HintUsed(int shapeIndex) = 0;
    // Places a hint on the first zone neither found nor hinted; `tutorial` for the tutorial's own
    // hint (not counted in the level's hint statistics).
    virtual void OnHintClick(bool tutorial) = 0;

    // Removes every subscription of `owner` to the events below.
    void Unsubscribe(const void* owner) {
        OnHintSet.RemoveOwner(owner);
        OnAllHintUsed.RemoveOwner(owner);
        OnLevelStarted.RemoveOwner(owner);
        OnLevelComplete.RemoveOwner(owner);
        OnLevelEnded.RemoveOwner(owner);
        OnLevelReloaded.RemoveOwner(owner);
        OnLevelExit.RemoveOwner(owner);
    }

    Corvel::Event<int> OnHintSet;  // the hinted zone's index
    Corvel::Event<> OnAllHintUsed;
    Corvel::Event<> OnLevelStarted;
    Corvel::Event<> OnLevelComplete;
    Corvel::Event<bool> OnLevelEnded;  // startNextLevel
    Corvel::Event<> OnLevelReloaded;
    Corvel::Event<> OnLevelExit;
};
