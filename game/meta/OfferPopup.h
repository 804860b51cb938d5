#pragma once
// OfferPopup: the popup "OfferPopup", one of three discounted coin packs with the normal amount
// beside the offered one and the gain in percent. Each opening moves a rotation one step on; the
// position is kept in the preference "OfferIndexCommon", shared by the level's offers (order
// 0, 1, 2) and the prize wheel's (order 0, 1, 0, 2, 0, 1); a position outside the current order
// starts it again at 0. Any purchase success closes it; a failure makes its buy button
// pressable again. Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace Corvel {
class Button;
class GameObject;
class Text;
}  // namespace Corvel

class OfferPopup : public Corvel::Component {
public:
    static constexpr const char* POPUP_NAME = "OfferPopup";
    static constexpr int SHOW_FREQUENCY = 5;
    static constexpr const char* PREFS_OFFER_INDEX_COMMON = "OfferIndexCommon";
    static constexpr const char* PREFS_OFFER_INDEX_WHEEL = "OfferIndexCommon";
    static constexpr std::array<int, 3> COMMON_OFFERS_ORDER{0, 1, 2};
    static constexpr std::array<int, 6> WHEEL_OFFERS_ORDER{0, 1, 0, 2, 0, 1};
    const std::array<int, 3> NORMAL_COINS{5, 10, 20};

    // Parts built elsewhere: whether the prize wheel's popup is open (empty: it is not).
    struct Sources {
        std::function<bool()> WheelIsActive;
        std::function<void()> RefreshUserData;  // UserData::Refresh
    };
    static Sources& Inputs();

    // ---- scene-set (each may be empty)
    Corvel::Ref<Corvel::Text> NormalCoinsText, BonusCoinsText, ProfitText, PriceText;
    std::vector<Corvel::Ref<Corvel::GameObject>> Icons;
    Corvel::Ref<Corvel::Button> BuyButton;

    std::string mProductId;

    void OnBuyButtonPressed();
    void Hide();

    // The gain text of an offer: "+60%" for 8 coins instead of 5.
    static std::string ProfitFor(int offered, int normal);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnPurchaseSuccess(std::string productId);
    void OnPurchaseFailed();
};
