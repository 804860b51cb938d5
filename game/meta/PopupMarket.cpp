/*
 * Fills the shop once in Start and then keeps it current through bus messages and two routines.
 * Start registers the listeners, sets prices, press actions and visibility, and places the content
 * for the banner. Pressing a pack or ad removal locks the controls and passes the product to
 * IAPManager; a purchase message on the bus unlocks them. input_active carries that lock to
 * Refresh, which leaves the ad item alone meanwhile. The counter's tween only stores tweenedValue,
 * and Refresh copies it to the label. OnDisable undoes the listeners, routines and counter tween.
 */
#include "game/meta/PopupMarket.h"

#include "game/app/Currency.h"
#include "game/app/EventController.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/TestLogic.h"
#include "game/meta/IAPManager.h"
#include "game/meta/ProductTable.h"
#include "game/meta/ShopButton.h"
#include "game/services/BannerAd.h"
#include "game/services/RewardedAd.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Button.h"
#include "platform/ui/Ease.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <charconv>

using namespace Corvel;

namespace {

// An empty reference is skipped, which lets Start name optional items without checking them first.
void Show(const Ref<ShopButton>& item, bool shown) {
    if (auto* b = item.Get()) b->gameObject().SetActive(shown);
}

void SetPressable(const Ref<ShopButton>& item, bool pressable) {
    if (auto* b = item.Get(); b && b->button) b->button->SetInteractable(pressable);
}

void OnPress(const Ref<ShopButton>& item, std::function<void()> action) {
    if (auto* b = item.Get(); b && b->button) b->button->onClick.AddListener(std::move(action));
}

}  // namespace

// ---- price labels

std::string PopupMarket::PriceNumber(double price) {
    // Narrowing to float matters for the text: to_chars writes the shortest digits that identify
    // the value, so 4.985 rounds to 4.98 and prints as "4.98", without a tail of double digits.
    float shown = static_cast<float>(ProductTable::RoundHalfEven(price, 2));
    // The test uses the price already rounded to cents and is strict: 10.0 stays as it is and
    // prints "10", 149.5 becomes 150, and 148.5 becomes 148 because halves go to the even number.
    if (shown > WHOLE_PRICE_ABOVE) shown = static_cast<float>(ProductTable::RoundHalfEven(shown, 0));
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, shown);
    return error == std::errc() ? std::string(buffer, end) : std::string("-");
}

std::string PopupMarket::IapPriceText(const std::string& productId) {
    auto* manager = IAPManager::Instance();
    // A missing manager and a product without store metadata both end in an empty optional, so
    // both fall through to the table price.
    if (auto product = manager ? manager->GetProductMetadata(productId) : std::nullopt)
        return product->isoCurrencyCode + " " + PriceNumber(product->localizedPrice);
    if (const double* usd = ProductTable::PRICES_USD.Find(productId)) return "USD " + PriceNumber(*usd);
    return "-";
}

void PopupMarket::SetIapPrice(Text* label, const std::string& productId) {
    if (label) label->SetText(IapPriceText(productId));
}

// ---- opening and closing

void PopupMarket::Start() {
    popup = GetComponent<Popup>();
    if (auto* own = popup.Get()) {
        // The action captures nothing and looks the wallet up when it runs, so it doesn't depend
        // on this component still existing when the hide ends.
        own->AddHideEndAction([] {
            auto* wallet = Currency::Instance();
            if (wallet && wallet->Count() > 0) EventController::Invoke(EventMessage::OnMarketCurrencyGet);
        });
    }
    Listen(true);
    EventController::Invoke(EventMessage::OnMarketOpened);

    auto* wallet = Currency::Instance();
    if (coinText) coinText->SetText(std::to_string(wallet ? wallet->Count() : 0));

    auto* logic = TestLogic::Instance();
    const bool vipMode = logic && logic->GetVipSubscriptionAvailable();
    const bool subscription = PlayerPrefsHelper::CheckSubscriptionActive();
    EngineLog::Log(std::string("[PopupMarket] vipMode = ") + (vipMode ? "True" : "False"));

    if (removeAdButton) {
        SetIapPrice(removeAdButton->priceText.Get(), IAPManager::SKU_DISABLE_ADS);
        OnPress(removeAdButton, [this] { BuyRemoveAds(); });
        const bool noAds = Preferences::Current()->GetInt(PlayerPrefsHelper::NO_ADS, 0) != 0;
        // Any one of the three conditions hides the item; a subscriber, for instance, doesn't see
        // it even with "NoAds" at 0.
        Show(removeAdButton, !vipMode && !subscription && !noAds);
    }

    if (adButton) {
        if (adButton->coinCount) adButton->coinCount->SetText("+1");
        OnPress(adButton, [] {
            if (auto* ad = RewardedAd::Instance()) ad->ShowAd(RewardedAd::REWARD_CURRENCY);
        });
        const bool ready = AdReady(true);
        SetPressable(adButton, ready);
        // The waiting routine is started only when no ad is ready, and its handle is kept so that
        // ChangeInputState can tell whether one is already running.
        if (!ready) mWaitForAdIsLoadedCoroutine = StartRoutine(WaitForAdIsLoaded());
    }

    if (vipButton) {
        Show(vipButton, vipMode && !subscription);
        OnPress(vipButton, [] { PopupManager::Current().Open(VIP_POPUP_NAME, true); });
    }

    for (const auto& ref : coinButtons) {
        auto* pack = ref.Get();
        if (!pack) continue;
        SetIapPrice(pack->priceText.Get(), pack->sku);
        const int* coins = IAPManager::COINS_AMOUNTS.Find(pack->sku);
        // A pack with an unknown sku is reported but still set up: it shows "+0" and keeps its
        // press action.
        if (!coins) EngineLog::Error("[PopupMarket] the pack " + pack->sku + " is not a coin product");
        if (pack->coinCount) pack->coinCount->SetText("+" + std::to_string(coins ? *coins : 0));
        // The press action holds a reference and resolves it at press time, because the loop's raw
        // pointer could by then name a destroyed pack.
        Ref<ShopButton> packRef(pack);
        OnPress(packRef, [this, packRef] {
            if (auto* p = packRef.Get()) BuyPack(*p);
        });
        if (subscription) pack->gameObject().SetActive(true);
    }

    Show(big20Button, !vipMode);
    Show(small20Button, vipMode);
    Show(vipCoinsButton, subscription);

    // The banner may have appeared before the listeners were added, so its present state is read
    // once here; later changes arrive as messages.
    auto* banner = BannerAd::Instance();
    if (banner && banner->bannerIsShowing) OnBannerShown();
    else OnBannerHidden();

    StartRoutine(Refresh());
}

void PopupMarket::OnDisable() {
    StopAllRoutines();
    // Clearing the handle along with the stopped routines keeps it from referring to a routine of
    // an earlier opening.
    mWaitForAdIsLoadedCoroutine = {};
    Listen(false);
    EventController::Invoke(EventMessage::OnMarketClosed);
    // The tween's step callback writes to this component, so it must not go on running after the
    // popup closes.
    if (_tweenerCore) _tweenerCore->Kill(false);
}

void PopupMarket::OnDestroy() {
    if (mWaitForAdIsLoadedCoroutine) mWaitForAdIsLoadedCoroutine.Stop();
    mWaitForAdIsLoadedCoroutine = {};
}

// Start and OnDisable call this as a pair. A message added in one branch needs its removal in the
// other, or the bus would keep a listener bound to a popup that has closed.
void PopupMarket::Listen(bool on) {
    auto count = EventListener<int>::Bind<&PopupMarket::OnCurrencyCountChanged>(*this);
    auto ad = EventListener<>::Bind<&PopupMarket::OnAdCurrencySuccess>(*this);
    auto success = EventListener<std::string>::Bind<&PopupMarket::OnPurchaseSuccess>(*this);
    auto failed = EventListener<>::Bind<&PopupMarket::OnPurchaseFailed>(*this);
    auto shown = EventListener<>::Bind<&PopupMarket::OnBannerShown>(*this);
    auto hidden = EventListener<>::Bind<&PopupMarket::OnBannerHidden>(*this);
    if (on) {
        EventController::AddListener(EventMessage::OnCurrencyCountChanged, count, false);
        EventController::AddListener(EventMessage::OnAdCurrencySuccess, ad, false);
        EventController::AddListener(EventMessage::OnPurchaseSuccess, success, false);
        EventController::AddListener(EventMessage::OnPurchaseFailed, failed, false);
        EventController::AddListener(EventMessage::OnBannerShown, shown, false);
        EventController::AddListener(EventMessage::OnBannerHidden, hidden, false);
    } else {
        EventController::RemoveListener(EventMessage::OnCurrencyCountChanged, count);
        EventController::RemoveListener(EventMessage::OnAdCurrencySuccess, ad);
        EventController::RemoveListener(EventMessage::OnPurchaseSuccess, success);
        EventController::RemoveListener(EventMessage::OnPurchaseFailed, failed);
        EventController::RemoveListener(EventMessage::OnBannerShown, shown);
        EventController::RemoveListener(EventMessage::OnBannerHidden, hidden);
    }
}

// ---- purchases

void PopupMarket::BuyPack(ShopButton& pack) {
    // Returns before the lock is taken, so a press while the store isn't ready leaves the shop as
    // it was.
    if (!IAPManager::Initialized()) return;
    clickedShopButton = &pack;
    ChangeInputState(false);
    auto* manager = IAPManager::Instance();
    manager->newPurchase = true;
    manager->PurchaseLocation = Currency::LocationShop;
    manager->BuyProduct(pack.sku);
}

void PopupMarket::BuyRemoveAds() {
    // The lock must come before BuyProduct, since a failure can be announced inside that call;
    // locking afterwards would overwrite the unlock and leave the controls dead.
    ChangeInputState(false);
    clickedShopButton = removeAdButton;
    auto* manager = IAPManager::Instance();
    manager->newPurchase = true;
    manager->PurchaseLocation = PURCHASE_LOCATION_REMOVE_ADS;
    manager->BuyProduct(IAPManager::SKU_DISABLE_ADS);
}

void PopupMarket::OnPurchaseSuccess(std::string productId) {
    ChangeInputState(true);
    // A success can also arrive for a product bought without a press here. The reference is then
    // empty and no particles play, but the unlock above still happens.
    if (auto* item = clickedShopButton.Get()) {
        if (item->coinPs) item->coinPs->Play();
        clickedShopButton = nullptr;
    }
    if (productId == IAPManager::SKU_VIP_SUBSCRIPTION) {
        if (auto* own = popup.Get()) own->Hide(true);
    }
}

// clickedShopButton is left set after a failure; the next press replaces it.
void PopupMarket::OnPurchaseFailed() { ChangeInputState(true); }

void PopupMarket::ChangeInputState(bool unlock) {
    try {
        input_active = unlock;
        for (const auto& pack : coinButtons) SetPressable(pack, unlock);
        SetPressable(removeAdButton, unlock);
        if (exitBt) exitBt->SetInteractable(unlock);
        SetPressable(vipButton, unlock);
        // While locking, the short circuit skips the ad query and the ad item is simply switched
        // off.
        const bool ready = unlock && AdReady(true);
        SetPressable(adButton, ready);
        // The IsRunning check keeps repeated unlocks from starting several waiting routines side
        // by side.
        if (unlock && !ready && !mWaitForAdIsLoadedCoroutine.IsRunning())
            mWaitForAdIsLoadedCoroutine = StartRoutine(WaitForAdIsLoaded());
    } catch (const std::exception& e) {
        EngineLog::Error(std::string("[PopupMarket] ChangeInputState: ") + e.what());
        throw;
    }
}

// ---- advertisement item, counter, banner

bool PopupMarket::AdReady(bool load) const {
    auto* ad = RewardedAd::Instance();
    return ad && ad->CheckReady(load);
}

void PopupMarket::OnAdCurrencySuccess() {
    if (adButton && adButton->coinPs) adButton->coinPs->Play();
}

Routine PopupMarket::Refresh() {
    for (;;) {
        if (input_active) SetPressable(adButton, AdReady(false));
        // The label follows the count in steps of REFRESH_SECONDS, so it may lag the tween by up
        // to 0.1 s; the completion callback writes the exact final number.
        if (updating && coinText) coinText->SetText(std::to_string(tweenedValue));
        co_await WaitSeconds(REFRESH_SECONDS);
    }
}

Routine PopupMarket::WaitForAdIsLoaded() {
    while (!AdReady(true)) co_await WaitSeconds(AD_WAIT_SECONDS);
    SetPressable(adButton, true);
    mWaitForAdIsLoadedCoroutine = {};
}

// Counts from the number on the label to the new value: label "10" and count 40 give a tween from
// 10 to 40 over one second. If the text doesn't start with a number, from_chars leaves start at 0.
void PopupMarket::OnCurrencyCountChanged(int count) {
    if (!coinText) return;
    int start = 0;
    const std::string& shown = coinText->GetText();
    std::from_chars(shown.data(), shown.data() + shown.size(), start);
    tweenedValue = start;
    updating = true;
    Ref<Text> target(coinText);
    _tweenerCore = Tween::Int(start, count, COUNT_SECONDS, [this](int value) { tweenedValue = value; })
                       ->SetEase(Ease::InOutCubic)
                       ->SetLink(*this)
                       ->OnComplete([this, target, count] {
                           updating = false;
                           if (auto* text = target.Get()) text->SetText(std::to_string(count));
                       });
    // The pulse grows for 0.3 s and shrinks for 0.3 s. Its second half starts in a callback, so
    // the object is looked up again there in case it has gone.
    Ref<GameObject> pulsed(coinText->gameObject());
    Tween::Scale(coinText->gameObject(), {PULSE_SCALE, PULSE_SCALE, 0}, PULSE_SECONDS)
        ->SetEase(Ease::InCubic)
        ->OnComplete([pulsed] {
            if (auto* o = pulsed.Get()) Tween::Scale(*o, {1, 1, 0}, PULSE_SECONDS)->SetEase(Ease::InCubic);
        });
}

void PopupMarket::OnBannerShown() {
    if (container) {
        container->bottom = BANNER_BOTTOM;
        container->top = CONTAINER_TOP;
    }
}

void PopupMarket::OnBannerHidden() {
    if (container) {
        container->bottom = NO_BANNER_BOTTOM;
        container->top = CONTAINER_TOP;
    }
}
