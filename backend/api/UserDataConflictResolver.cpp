/*
 * Asks the player which of two sets of user data to keep and hands the chosen pair of levels to a
 * callback. ResolveUserData picks a popup template, fills its texts through AddVariablesInText and
 * ties the first two buttons to Stay and Replace, in an order that depends on which side is ahead.
 * The buttons work on a shared copy of the question, whereas StayWithCurrentData and ReplaceData
 * answer from the members, which hold the question asked last.
 */
#include "backend/api/UserDataConflictResolver.h"

#include "backend/api/LocalizableText.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"

#include <algorithm>

namespace Corvel {

namespace {
constexpr std::size_t CHOICE_BUTTONS = 2;
constexpr std::size_t LEVEL_TEXTS = 4;  // text 0 is the title, texts 1 to 3 take the numbers
}  // namespace

Popup* UserDataConflictResolver::ResolveUserData(int currentDataLevel, int loadedDataLevel, int currentTrueLevel,
                                                 int loadedDataTrueLevel, ResolveCallback callback) {
    // Copied here because the parameter is moved into the question further down; moving it first
    // could leave this member empty.
    _callback = callback;
    _currentLevel = currentDataLevel;
    _loadedDataLevel = loadedDataLevel;
    _currentTrueLevel = currentTrueLevel;
    _loadedDataTrueLevel = loadedDataTrueLevel;

    // The buttons answer for the question they were made for, even when another one is asked
    // before the player chooses.
    auto question = std::make_shared<Question>(
        Question{currentDataLevel, loadedDataLevel, currentTrueLevel, loadedDataTrueLevel, std::move(callback)});

    const int higher = std::max(currentDataLevel, loadedDataLevel);
    const int lower = std::min(currentDataLevel, loadedDataLevel);
    // Equal levels do not count as ahead, so they use merge2Popup with Stay on the first button.
    // With current 4 and loaded 9 the popup is merge1Popup and the first button replaces.
    const bool serverAhead = currentDataLevel < loadedDataLevel;
    const PopupTemplate& popupTemplate = serverAhead ? merge1Popup : merge2Popup;
    using Choice = void (*)(const Question&, const ResolveCallback&);
    const Choice first = serverAhead ? &UserDataConflictResolver::Replace : &UserDataConflictResolver::Stay;
    const Choice second = serverAhead ? &UserDataConflictResolver::Stay : &UserDataConflictResolver::Replace;

    Popup* popup = popupTemplate.Instantiate();
    // Without a popup nothing is asked and the callback is not called, but the members already
    // hold the new question.
    if (!popup) return nullptr;
    // The texts show one more than the stored levels: 4 and 9 give "10" as the higher and "5" as
    // the lower.
    AddVariablesInText(*popup, std::to_string(higher + 1), std::to_string(lower + 1));

    auto buttons = popup->Buttons();
    if (buttons.size() < CHOICE_BUTTONS)
        EngineLog::Error("[UserDataConflictResolver] popup \"" + popupTemplate.Name() + "\" has " +
                         std::to_string(buttons.size()) + " buttons, needs 2");
    Ref<Popup> shown(popup);
    const Choice choices[CHOICE_BUTTONS] = {first, second};
    // A popup with too few buttons is still shown, with the buttons it has wired up.
    for (std::size_t i = 0; i < CHOICE_BUTTONS && i < buttons.size(); ++i) {
        Choice choice = choices[i];
        buttons[i]->onClick.AddListener([shown, question, choice] {
            if (question->answered) return;
            // Set before the callback runs, so that a second click on either button finds the
            // question answered.
            question->answered = true;
            if (Popup* p = shown.Get()) p->Hide(true);
            choice(*question, question->callback);
        });
    }
    popup->Show(true);
    return popup;
}

void UserDataConflictResolver::AddVariablesInText(Popup& popup, const std::string& value1, const std::string& value2) {
    auto texts = popup.FindAll<LocalizableText>();
    if (texts.size() < LEVEL_TEXTS)
        EngineLog::Error("[UserDataConflictResolver] popup \"" + popup.TemplateName() + "\" has " +
                         std::to_string(texts.size()) + " localisable texts, needs 4");
    // Text 1 takes both numbers, text 2 the higher and text 3 the lower. Each is checked by
    // itself, so a popup short of texts is filled as far as it goes.
    if (texts.size() > 1) {
        texts[1]->addDataX = value1;
        texts[1]->addDataY = value2;
        texts[1]->UpdateValue();
    }
    if (texts.size() > 2) {
        texts[2]->addDataX = value1;
        texts[2]->UpdateValue();
    }
    if (texts.size() > 3) {
        texts[3]->addDataX = value2;
        texts[3]->UpdateValue();
    }
}

void UserDataConflictResolver::StayWithCurrentData(const ResolveCallback& callback) {
    // The question's own callback stays null because Stay calls the one passed beside it.
    Stay(Question{_currentLevel, _loadedDataLevel, _currentTrueLevel, _loadedDataTrueLevel, nullptr}, callback);
}

void UserDataConflictResolver::ReplaceData(const ResolveCallback& callback) {
    Replace(Question{_currentLevel, _loadedDataLevel, _currentTrueLevel, _loadedDataTrueLevel, nullptr}, callback);
}

void UserDataConflictResolver::Stay(const Question& question, const ResolveCallback& callback) {
    EngineLog::Log(STAY_LOG);
    if (callback) callback(question.currentLevel, question.currentTrueLevel);
}

void UserDataConflictResolver::Replace(const Question& question, const ResolveCallback& callback) {
    EngineLog::Log(REPLACE_LOG);
    if (callback) callback(question.loadedDataLevel, question.loadedDataTrueLevel);
}

}  // namespace Corvel
