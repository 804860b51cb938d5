/*
 * Asks the player which of two progress states to keep and passes the answer on. ResolveUserData
 * stores the levels in question_ and copies them, with the callback, into a shared record that the
 * button listeners hold. Popups answer from that copy, while the getters and the two direct choice
 * methods read question_, which the next question overwrites.
 */
#include "game/app/UserDataConflictResolver.h"

#include "game/app/LocalizableText.h"
#include "platform/engine/Ref.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"

#include <memory>

using Corvel::EngineLog;
using Corvel::Popup;
using Corvel::UserDataConflict;

namespace {
constexpr std::size_t CHOICE_BUTTONS = 2;
constexpr std::size_t LEVEL_TEXTS = 4;  // text 0 is the title, texts 1 to 3 take the numbers

// One shown question: the buttons answer for it even when another one is asked before the player
// chooses.
struct AskedQuestion {
    UserDataConflict conflict;
    UserDataConflictResolver::ResolveCallback callback;
    bool answered = false;
};
}  // namespace

Popup* UserDataConflictResolver::ResolveUserData(int currentDataLevel, int loadedDataLevel, int currentTrueLevel,
                                                 int loadedDataTrueLevel, ResolveCallback callback) {
    question_ = UserDataConflict{currentDataLevel, loadedDataLevel, currentTrueLevel, loadedDataTrueLevel};
    // Shared by both listeners, so a press on either button sets the one answered flag that the
    // other checks.
    auto asked = std::make_shared<AskedQuestion>(AskedQuestion{question_, std::move(callback)});

    const Corvel::PopupTemplate& popupTemplate = question_.ServerAhead() ? merge1Popup : merge2Popup;
    Popup* popup = popupTemplate.Instantiate();
    if (!popup) return nullptr;
    // Levels 4 and 9 are shown as "10" and "5", whichever side holds the higher one.
    AddVariablesInText(*popup, std::to_string(question_.Higher() + 1), std::to_string(question_.Lower() + 1));

    auto buttons = popup->Buttons();
    // Too few buttons is logged but does not stop the popup: the loop below wires those that
    // exist.
    if (buttons.size() < CHOICE_BUTTONS)
        EngineLog::Error("[UserDataConflictResolver] popup \"" + popupTemplate.Name() + "\" has " +
                         std::to_string(buttons.size()) + " buttons, needs 2");
    Corvel::Ref<Popup> shown(popup);
    const auto choices = question_.Choices();
    for (std::size_t i = 0; i < CHOICE_BUTTONS && i < buttons.size(); ++i) {
        const UserDataConflict::Choice choice = choices[i];
        buttons[i]->onClick.AddListener([shown, asked, choice] {
            // The flag is set before the callback runs, so a press made from inside the callback
            // is ignored too.
            if (asked->answered) return;
            asked->answered = true;
            if (Popup* p = shown.Get()) p->Hide(true);
            asked->conflict.Choose(choice, asked->callback);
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
    // Each text has its own size check, so a shorter popup is still filled as far as it goes.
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

// Answers straight from question_ and leaves popups alone: one that is open stays open and can
// still report.
void UserDataConflictResolver::StayWithCurrentData(const ResolveCallback& callback) {
    question_.Choose(UserDataConflict::Choice::Stay, callback);
}

void UserDataConflictResolver::ReplaceData(const ResolveCallback& callback) {
    question_.Choose(UserDataConflict::Choice::Replace, callback);
}
