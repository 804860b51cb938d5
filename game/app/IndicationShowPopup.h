#pragma once
// IndicationShowPopup: the popup that tells the player their place moved: it shows the new place
// and the up arrow (moveUp: the place number got smaller) or the down arrow. On an object without
// a popup only the text is set. IndicationMovePopup is the same under another name.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Text.h"

#include <string>

class IndicationShowPopup : public Corvel::Component {
public:
    Corvel::Ref<Corvel::GameObject> arrowUpObject;
    Corvel::Ref<Corvel::GameObject> arrowDownObject;
    Corvel::Ref<Corvel::Text> userPlaceText;

    void Show(bool moveUp, const std::string& userPlace);

protected:
    Corvel::Ref<Corvel::Popup> _IndicationMovePopup;
};

class IndicationMovePopup : public IndicationShowPopup {};
