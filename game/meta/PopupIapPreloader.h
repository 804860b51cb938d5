#pragma once
// PopupIapPreloader: a small popup shown while a purchase runs; it hides itself (animated) on the
// first OnPurchaseSuccess or OnPurchaseFailed after its start. Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <string>

namespace Corvel {
class Popup;
}

class PopupIapPreloader : public Corvel::Component {
public:
    static constexpr const char* POPUP_NAME = "PopupIapPreloader";

    Corvel::Ref<Corvel::Popup> _popup;

protected:
    void Start() override;
    void OnDisable() override;

private:
    void Listen(bool on);
    void OnPurchaseSuccess(std::string productId);
    void OnPurchaseFailed();
    void Close();
};
