/*
 * Writes the prefix and the current user id into the object's text on waking; without a text it
 * does nothing.
 */
#include "backend/api/UserID.h"

#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"

#include <string>

namespace Corvel {

void UserID::Awake() {
    _userIDText = GetComponent<Text>();
    if (Text* label = _userIDText.Get())
        label->SetText(LABEL_PREFIX + std::to_string(Brivo::BrivoCommunicator::Instance()->Auth()->UserID()));
}

}  // namespace Corvel
