#pragma once
// UserDataConflictResolver: the screen of the progress question (Corvel::UserDataConflict). It
// shows a popup with both level numbers (0-based in, shown plus one) and reports the chosen side's
// level and true level; the caller stores and pushes them.
//
// - Device level below the server's: merge1Popup, first button = server data, second = device.
//   Otherwise merge2Popup, first button = device data, second = server. The first button always
//   keeps the higher progress.
// - Texts of the popup (its LocalizableText components in hierarchy order, inactive ones
//   included): text 1 gets XXX = higher + 1 and YYY = lower + 1, text 2 XXX = higher + 1, text 3
//   XXX = lower + 1; text 0 is left as it is.
// - A press hides the popup and reports the choice at once: "STAY WITH LOCAL DATA" or "SWITCH TO
//   SERVER DATA" is logged, then the callback runs. Each popup keeps the levels and the callback
//   of its own question and reports one choice only; later presses on it do nothing.
// Main thread only.

#include "backend/api/UserDataConflict.h"
#include "platform/engine/Component.h"
#include "platform/ui/PopupTemplate.h"

#include <string>

namespace Corvel {
class Popup;
}

class UserDataConflictResolver : public Corvel::Component {
public:
    using ResolveCallback = Corvel::UserDataConflict::ResolveCallback;

    static constexpr const char* STAY_LOG = Corvel::UserDataConflict::STAY_LOG;
    static constexpr const char* REPLACE_LOG = Corvel::UserDataConflict::REPLACE_LOG;

    Corvel::PopupTemplate merge1Popup;  // device level below the server's
    Corvel::PopupTemplate merge2Popup;  // otherwise

    // Shows the question and returns at once; the callback runs once, when the player chooses.
    // Returns the popup shown (nullptr when the template made none).
    Corvel::Popup* ResolveUserData(int currentDataLevel, int loadedDataLevel, int currentTrueLevel,
                                   int loadedDataTrueLevel, ResolveCallback callback);

    static void AddVariablesInText(Corvel::Popup& popup, const std::string& value1, const std::string& value2);

    // The choices for the question asked last.
    void StayWithCurrentData(const ResolveCallback& callback);
    void ReplaceData(const ResolveCallback& callback);

    int CurrentLevel() const { return question_.currentLevel; }
    int LoadedDataLevel() const { return question_.loadedDataLevel; }
    int CurrentTrueLevel() const { return question_.currentTrueLevel; }
    int LoadedDataTrueLevel() const { return question_.loadedDataTrueLevel; }

private:
    Corvel::UserDataConflict question_;
};
