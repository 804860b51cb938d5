#pragma once
// PopupTip: the popup "TipPopup", opened by the level when the player has too few coins. Its
// advertisement button gives one coin for a rewarded advertisement (pressable only while one is
// ready); its shop button opens the coin shop. It closes itself once coins arrive: on a rewarded
// coin unless the shop is open, and when the shop closes with coins in the wallet.
// Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace Corvel {
class Button;
}

class PopupTip : public Corvel::Component {
public:
    static constexpr const char* POPUP_NAME = "TipPopup";
    static constexpr double REFRESH_SECONDS = 0.5;  // scaled

    Corvel::Ref<Corvel::Button> adButton, marketBt;
    bool inMarket = false;

protected:
    void Start() override;
    void OnDisable() override;

private:
    void Listen(bool on);
    void OnMarketOpened();
    void OnMarketClosed();
    void OnAdCurrencySuccess();
    void OnMarketCurrencyGet();
    void Close();
    Corvel::Routine Refresh();
};
