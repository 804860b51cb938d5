/*
 * Reads the id from the shared communicator in Awake and writes it to the Text on the same object,
 * if there is one.
 */
#include "game/app/UserID.h"

#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"

#include <string>

void UserID::Awake() {
    _userIDText = GetComponent<Corvel::Text>();
    if (Corvel::Text* label = _userIDText.Get())
        label->SetText(LABEL_PREFIX + std::to_string(Corvel::Brivo::BrivoCommunicator::Instance()->Auth()->UserID()));
}
