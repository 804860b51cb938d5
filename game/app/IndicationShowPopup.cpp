/*
 * Fills in the text first, then shows the popup and activates one arrow; both arrows are expected
 * to start inactive, since Show turns none off.
 */
#include "game/app/IndicationShowPopup.h"

void IndicationShowPopup::Show(bool moveUp, const std::string& userPlace) {
    if (Corvel::Text* text = userPlaceText.Get()) text->SetText(userPlace);
    _IndicationMovePopup = GetComponent<Corvel::Popup>();
    Corvel::Popup* popup = _IndicationMovePopup.Get();
    if (!popup) return;
    popup->Show(true);
    Corvel::GameObject* arrow = moveUp ? arrowUpObject.Get() : arrowDownObject.Get();
    if (arrow) arrow->SetActive(true);
}
