/*
 * Runs a purchase from the buy request to the store's confirmation. Init hands the store the
 * product table and a set of callbacks; until OnInitialized sets mStoreController, lookups return
 * nothing and BuyProduct fails at once. BuyProduct only launches the store's flow, and the outcome
 * comes back later through ProcessPurchase, OnPurchaseFailed or OnDeferred. ProcessPurchase checks
 * the receipt, passes over orders already listed in preferences, then grants, saves and confirms.
 * The buying screen's newPurchase and PurchaseLocation join the two halves: the first decides
 * whether revenue is logged, the second goes into failure reports.
 */
#include "game/meta/IAPManager.h"

#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "game/app/Currency.h"
#include "game/app/EventController.h"
#include "game/app/Network.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/TestLogic.h"
#include "game/level/LevelController.h"
#include "game/level/LevelLoader.h"
#include "game/meta/MenuPurchaseButtons.h"
#include "game/services/AdjustManager.h"
#include "game/services/AnalyticCore.h"
#include "game/services/FBTracker.h"
#include "game/services/InterstitialAd.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/sdk/PurchaseReceipt.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"

#include <sstream>

using namespace Corvel;
using Corvel::Sdk::StoreProduct;

namespace {

// The reference lives in a function so that it is built on first use, whatever the start order of
// other statics.
Ref<IAPManager>& Stored() {
    static Ref<IAPManager> stored;
    return stored;
}

void Log(const std::string& text) { EngineLog::Log(text); }

// Fills only the first occurrence and returns the text unchanged when the placeholder is absent,
// so a text with two placeholders needs two calls.
std::string Replace(std::string text, const std::string& placeholder, const std::string& value) {
    auto at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
    return text;
}

// Empty pieces are dropped: an unset preference gives an empty list rather than one empty id, and
// "a,,b" gives a and b.
std::vector<std::string> SplitIds(const std::string& text) {
    std::vector<std::string> ids;
    std::stringstream in(text);
    for (std::string id; std::getline(in, id, ',');)
        if (!id.empty()) ids.push_back(id);
    return ids;
}

}  // namespace

// ---- the one manager

IAPManager* IAPManager::Instance() {
    if (auto* held = Stored().Get()) return held;
    auto& engine = Engine::Current();
    if (auto* found = engine.FindFirstOfType<IAPManager>()) {
        Stored() = found;
        return found;
    }
    // A manager made here has no settings of its own; Start fills in the receipt key from
    // ConfiguredReceiptKey.
    auto& made = engine.CreateObject(OBJECT_NAME).AddComponent<IAPManager>();
    Stored() = &made;
    return &made;
}

// Looks only at the stored reference. Unlike Instance it neither searches the scenes nor creates a
// manager, so asking has no side effect.
bool IAPManager::Initialized() {
    auto* held = Stored().Get();
    return held && held->mStoreController;
}

// Returned by reference so the program can assign it. It has to be set before a manager's Start,
// which copies it once and does not look again.
std::string& IAPManager::ConfiguredReceiptKey() {
    static std::string key;
    return key;
}

void IAPManager::Start() {
    // The first manager to register stays the stored one; a later one does not replace it.
    if (!Stored()) Stored() = this;
    // A key set on the object itself wins over the configured one. With neither, the store is
    // still started, so prices can be shown although receipts will not verify.
    if (receiptPublicKey.empty()) receiptPublicKey = ConfiguredReceiptKey();
    if (receiptPublicKey.empty()) EngineLog::Error("[IAPManager] no receipt key is configured: no purchase can be granted");
    levelLoader = Engine::Current().FindFirstOfType<LevelLoader>();
    levelController = Engine::Current().FindFirstOfType<LevelController>();
    if (!mStoreController) Init();
}

void IAPManager::OnDestroy() {
    // The check keeps a second manager's end from clearing the reference to the one still in use.
    if (Stored().Get() == this) Stored() = nullptr;
}

// Binds to the shared store on first use. A store of one's own must therefore be assigned before
// Init, which is the first to call this.
Sdk::PurchaseStore& IAPManager::Store() {
    if (!store) store = Sdk::PurchaseStore::Shared();
    return *store;
}

// Gives 0 when no loader is held, so that failure reports can still be sent outside a level.
int IAPManager::VisualLevel() const {
    auto* loader = levelLoader.Get();
    return loader ? loader->VisualLevel : 0;
}

// ---- store start

void IAPManager::Init() {
    // Two flags cover two phases: mInitializationCalled while the store's answer is awaited,
    // mStoreController once it is ready. Together they keep the store from being started twice.
    if (mStoreController || mInitializationCalled) return;
    // Filled only when empty, so a list set beforehand is kept, and a retry after a failed start
    // reuses the same products.
    if (mConfigurationBuilder.empty()) mConfigurationBuilder = ProductTable::Catalogue();
    // Set before the store is called: if the store reports failure from inside Initialize,
    // OnInitializeFailed clears the flag and nothing sets it again afterwards.
    mInitializationCalled = true;
    // The store may outlive this object: its callbacks reach the manager only while it lives.
    Ref<IAPManager> self(this);
    Sdk::PurchaseListener listener;
    listener.Initialized = [self] {
        if (auto* m = self.Get()) m->OnInitialized();
    };
    listener.InitializeFailed = [self](const std::string& reason) {
        if (auto* m = self.Get()) m->OnInitializeFailed(reason);
    };
    listener.Purchased = [self](const StoreProduct& p) {
        if (auto* m = self.Get()) m->ProcessPurchase(p);
    };
    listener.PurchaseFailed = [self](const StoreProduct& p, const std::string& reason) {
        if (auto* m = self.Get()) m->OnPurchaseFailed(p, reason);
    };
    listener.Deferred = [self](const StoreProduct& p) {
        if (auto* m = self.Get()) m->OnDeferred(p);
    };
    Store().Initialize(mConfigurationBuilder, std::move(listener));
}

void IAPManager::OnInitialized() {
    Log("[IAPManager] OnInitialized");
    mStoreController = true;
    DeriveOwnedFromReceipts();
}

void IAPManager::OnInitializeFailed(const std::string& reason) {
    Log("OnInitializeFailed InitializationFailureReason:" + reason);
    // Allows another attempt, but does not make one: the next CheckInitialized or BuyProduct calls
    // Init again.
    mInitializationCalled = false;
}

// Sends no failure to analytics, unlike OnPurchaseFailed, because the purchase is still open.
void IAPManager::OnDeferred(const StoreProduct& product) {
    Log("Purchase deferred: " + product.definition.id);
    // The purchase waits for someone else's approval and may complete later (then it is granted
    // as delivered); the buying screen must not stay locked meanwhile.
    EventController::Invoke(EventMessage::OnPurchaseFailed);
}

// Answers false even when it has just called Init, so the caller gets nothing this time and has to
// ask again later. A mere price lookup can thus restart a store that failed to start.
bool IAPManager::CheckInitialized() {
    if (mStoreController) return true;
    if (!mInitializationCalled) Init();
    return false;
}

// ---- lookups

std::optional<StoreProduct> IAPManager::GetProduct(const std::string& sku) {
    if (!CheckInitialized()) return std::nullopt;
    return Store().GetProduct(sku);
}

std::optional<StoreProduct> IAPManager::GetProductMetadata(const std::string& sku) { return GetProduct(sku); }

// The two kinds of missing price differ: no value means the store is not ready and may answer
// later, an empty string means it is ready but does not know the product.
std::optional<std::string> IAPManager::GetPrice(const std::string& itemId) {
    if (!CheckInitialized()) return std::nullopt;
    auto product = Store().GetProduct(itemId);
    if (!product) return std::string();
    return product->localizedPriceString;
}

// ---- purchase start

void IAPManager::BuyProduct(const std::string& productId) {
    // The account id is optional: without a signed-in communicator the purchase goes ahead and no
    // id is set. User 42 is passed as "p:42", or as "t:42" in test mode.
    if (mGooglePlayConfiguration && Corvel::Brivo::BrivoCommunicator::InstanceInitialized()) {
        auto communicator = Corvel::Brivo::BrivoCommunicator::Instance();
        if (communicator && communicator->Auth()) {
            auto* logic = TestLogic::Instance();
            const bool testMode = logic && logic->InTestMode;
            Store().SetAccountId(std::string(testMode ? ACCOUNT_PREFIX_TEST : ACCOUNT_PREFIX_LIVE) + ":" +
                                 std::to_string(communicator->Auth()->UserID()));
        }
    }
    if (mStoreController) {
        auto product = Store().GetProduct(productId);
        if (product && product->availableToPurchase) {
            InterstitialAd::ResetTimer();
            Log(Replace("Purchasing product asychronously: '{0}'", "{0}", productId));
            // Returns without a result. Success or failure arrives through the listener set in
            // Init, which is why the buying screens wait on the event bus.
            Store().InitiatePurchase(productId);
            return;
        }
        FailPurchase(productId, REASON_NOT_PURCHASING,
                     "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
        return;
    }
    // Restarts a store whose earlier start failed. The request is not queued: it fails now, and
    // the player has to buy again once the store is ready.
    if (!mInitializationCalled) Init();
    InterstitialAd::ResetTimer();
    FailPurchase(productId, REASON_NOT_INITIALIZED, "BuyProductID FAIL. Not initialized.");
}

// Reports a purchase that never reached the store, for which OnPurchaseFailed will therefore not
// be called. The bus message is what releases the waiting screen, so it goes out even when there
// is no analytics object.
void IAPManager::FailPurchase(const std::string& productId, const std::string& reason, const std::string& logLine) {
    if (auto* analytics = AnalyticCore::Instance())
        analytics->CastIapFail(productId, PurchaseLocation, VisualLevel(), 0, reason);
    Log(logLine);
    EventController::Invoke(EventMessage::OnPurchaseFailed);
}

// ---- receipts

bool IAPManager::ReceiptVerifies(const StoreProduct& product, std::string* orderId, std::string* why) const {
    // Both out parameters may be null. orderId is written only on success, so callers must not
    // read it after a false result.
    if (!product.hasReceipt) {
        if (why) *why = "the purchase has no receipt";
        return false;
    }
    // The product id is part of the check, so a properly signed receipt for a ten-coin product
    // does not pass for a larger one.
    auto verified = Sdk::VerifyReceipt(product.receipt, product.definition.id, receiptPublicKey, why);
    if (!verified) return false;
    if (orderId) *orderId = verified->orderId;
    return true;
}

// Reads the preference afresh on each call, so there is no copy in memory to keep in step. The
// list is short enough for a plain scan.
bool IAPManager::HasGranted(const std::string& transactionId) const {
    for (const auto& id : SplitIds(Preferences::Current()->GetString(GRANTED_TRANSACTIONS_KEY, "")))
        if (id == transactionId) return true;
    return false;
}

// Does not look for duplicates; ProcessPurchase has asked HasGranted first. Ids must not contain a
// comma, or they would be split in two when read back.
void IAPManager::RememberGranted(const std::string& transactionId) {
    auto ids = SplitIds(Preferences::Current()->GetString(GRANTED_TRANSACTIONS_KEY, ""));
    ids.push_back(transactionId);
    // Drops the oldest from the front: with 65 ids, end minus 64 is the second one, so one is
    // erased. The size check is needed because with a shorter list that position would lie before
    // the beginning.
    if (ids.size() > GRANTED_TRANSACTIONS_KEPT) ids.erase(ids.begin(), ids.end() - GRANTED_TRANSACTIONS_KEPT);
    std::string text;
    for (const auto& id : ids) text += (text.empty() ? "" : ",") + id;
    // Set without its own save: the grant's verified write that follows saves the whole store,
    // so the record and the grant become durable together.
    Preferences::Current()->SetString(GRANTED_TRANSACTIONS_KEY, text);
}

// The two products are treated differently. Ad removal is only ever switched on here, so a missing
// or invalid receipt leaves the stored flag alone, while the VIP flag is moved both ways to match
// the store.
void IAPManager::DeriveOwnedFromReceipts() {
    if (auto ads = Store().GetProduct(SKU_DISABLE_ADS); ads && ads->hasReceipt) {
        std::string why;
        if (!ReceiptVerifies(*ads, nullptr, &why))
            EngineLog::Error("[IAPManager] the store's ad removal receipt is not valid (" + why + "); ignored");
        else if (Preferences::Current()->GetInt(PlayerPrefsHelper::NO_ADS, 0) != 1)
            PlayerPrefsHelper::StoreInt(PlayerPrefsHelper::NO_ADS, 1);
    }
    auto vip = Store().GetProduct(SKU_VIP_SUBSCRIPTION);
    if (!vip) return;  // the store does not sell it: nothing to tell
    // This reason stands when there is no receipt, since the next line then does not call
    // ReceiptVerifies to replace it.
    std::string why = "the store holds no receipt of it";
    bool active = vip->hasReceipt && ReceiptVerifies(*vip, nullptr, &why);
    if (active) {
        // A valid signature proves the purchase, not that the subscription still runs, so the
        // store is asked too. If it has no information, the receipt alone decides.
        auto info = Store().GetSubscriptionInfo(SKU_VIP_SUBSCRIPTION);
        if (info && !info->isSubscribed) {
            active = false;
            why = "the subscription has ended";
        }
    }
    // Comparing with the stored flag limits writes to real changes, and the warning to the start
    // at which VIP is lost.
    const bool stored = PlayerPrefsHelper::CheckSubscriptionActive();
    if (active && !stored) {
        PlayerPrefsHelper::StoreInt(PlayerPrefsHelper::SUBSCRIPTION_ACTIVE, 1);
    } else if (!active && stored) {
        EngineLog::Warning("[IAPManager] the VIP subscription is not active: " + why);
        PlayerPrefsHelper::StoreInt(PlayerPrefsHelper::SUBSCRIPTION_ACTIVE, 0);
    }
}

// ---- purchase completed

void IAPManager::ProcessPurchase(const StoreProduct& purchased) {
    const std::string& id = purchased.definition.id;
    std::string orderId, why;
    // Comes before all else because the order id used to spot repeats is taken from the verified
    // receipt, not from the store's own transaction id, which serves only for confirming.
    if (!ReceiptVerifies(purchased, &orderId, &why)) {
        // Not proven bought: the store is told it is done with, so it stops coming back, and
        // nothing is granted.
        EngineLog::Error("[IAPManager] ProcessPurchase - receipt of '" + id + "' not valid (" + why +
                         "): completed without a grant");
        // Ends the player's attempt. Left set, it would make the next purchase the store delivers
        // by itself count as revenue.
        newPurchase = false;
        EventController::Invoke(EventMessage::OnPurchaseFailed);
        Store().ConfirmPendingPurchase(purchased.transactionId);
        return;
    }
    if (HasGranted(orderId)) {
        Log("[IAPManager] ProcessPurchase - '" + id + "' " + orderId + " was granted before; confirmed again");
        Store().ConfirmPendingPurchase(purchased.transactionId);
        return;
    }

    // 1. the US-dollar price
    double usd = 0;
    // Subscriptions are looked up first, then one-time products. An id in neither table keeps the
    // price 0 and still goes through the steps below.
    if (const double* price = SUBSCRIPTIONS_PRICES_USD.Find(id)) {
        usd = *price;
        Log("[IAPManager] ProcessPurchase - subscription");
    } else if (const double* price = PRICES_USD.Find(id)) {
        usd = *price;
    }
    const bool subscription = SUBSCRIPTIONS_PRICES_USD.Contains(id);

    // 2. a free trial's start, for the social network's app events
    if (subscription && purchased.hasReceipt && !PlayerPrefsHelper::CheckSubscriptionActive()) {
        // Has to run before SUBSCRIPTION_ACTIVE is stored further down: the condition asks that
        // VIP is not yet active, so in the other order no trial start would be reported.
        Log("[IAPManager] ProcessPurchase - get subscription info");
        const auto info = Store().GetSubscriptionInfo(id).value_or(Sdk::SubscriptionInfo{});
        auto yes = [](bool b) { return std::string(b ? "True" : "False"); };
        Log("[IAPManager] ProcessPurchase - subscription info: isFreeTrial = " + yes(info.isFreeTrial));
        Log("[IAPManager] ProcessPurchase - subscription info: isIntroductoryPricePeriod = " +
            yes(info.isIntroductoryPricePeriod));
        Log("[IAPManager] ProcessPurchase - subscription info: isSubscribed = " + yes(info.isSubscribed));
        Log("[IAPManager] ProcessPurchase - FBTracker.InstanceInitialized = " + yes(FBTracker::InstanceInitialized()));
        if (info.isFreeTrial && FBTracker::InstanceInitialized()) {
            Log("[IAPManager] ProcessPurchase - FB TrackStartSubscriptionTrial " + std::to_string(usd));
            if (auto* tracker = FBTracker::Instance()) tracker->TrackStartSubscriptionTrial(id, static_cast<float>(usd));
        }
    }

    // Recorded ahead of the flag and the grant, so that a save made by either already holds the
    // order id. Written last, it could be missing beside a saved grant, and the next delivery
    // would grant again.
    RememberGranted(orderId);
    // 3. the VIP flag, stored before anyone hears of the purchase (and saved by the verified write)
    if (subscription) PlayerPrefsHelper::StoreInt(PlayerPrefsHelper::SUBSCRIPTION_ACTIVE, 1);

    // 4. revenue and attribution, only for a purchase the player started in this run
    if (newPurchase) {
        LogRevenue(purchased, usd);
        AdjustManager::TrackEvent(AdjustManager::EVENT_PURCHASE);
    } else {
        Log("СТАРАЯ ПОКУПКА (НЕ ЗАПИСЫВАЕМ)");
    }

    // 5. the announcement, before the grant
    Log(Replace("ProcessPurchase: PASS. Product: '{0}'", "{0}", id));
    // Listeners still see the old coin count, because the coins are added in Grant below, but they
    // already see the VIP flag.
    EventController::Invoke(EventMessage::OnPurchaseSuccess, id);

    // 6. the grant
    Grant(id);
    // The grant and its record become durable together; one that did not stick stays pending in
    // the store, which delivers it again at the next start (granted then, since the record of
    // this grant was lost with it).
    const bool saved = Preferences::Current()->Save();

    // 7. the payer marks
    Log("Запись покупки на сервер");
    // These marks do not depend on newPurchase: a purchase delivered without the player's request
    // makes a payer too.
    Network::PushData(HAS_PAID_ATTRIBUTE, BrivoValue(HAS_PAID_VALUE));
    PlayerPrefsHelper::StoreInt(PlayerPrefsHelper::HAS_PAYED, 1);
    Sdk::ProductAnalytics::Shared()->AddUserPropertyDouble(PURCHASES_PROPERTY, 1);

    // 8 to 10. the level's purchase screens
    CloseLevelPurchaseScreens();

    // 11. done: the store may forget it
    if (saved) Store().ConfirmPendingPurchase(purchased.transactionId);
    else EngineLog::Error("[IAPManager] the grant of '" + id + "' could not be saved; the purchase is kept pending");
}

void IAPManager::LogRevenue(const StoreProduct& purchased, double usdPrice) {
    // Analytics must not stop a purchase: a standard exception thrown here is logged, and
    // ProcessPurchase goes on to the grant.
    try {
        Sdk::AnalyticsProperties properties{
            {"id", purchased.definition.id},
            {"storeSpecificId", purchased.storeSpecificId},
            {"isoCurrencyCode", purchased.isoCurrencyCode},
            {"localizedPrice", purchased.localizedPrice},
            {"localizedPriceString", purchased.localizedPriceString},
        };
        // Both stay empty when the receipt cannot be split, and the event is then sent without
        // those two fields.
        std::optional<std::string> receipt, signature;
        if (auto parts = Sdk::ReadReceipt(purchased.receipt)) {
            receipt = parts->purchaseData;
            signature = parts->signature;
        }
        // The price is the US-dollar one from the product table; the store's local price travels
        // along in the properties appended below.
        Sdk::AnalyticsProperties revenue{
            {"productId", purchased.storeSpecificId},
            {"quantity", std::int64_t{1}},
            {"price", usdPrice},
            {"revenueType", std::string(REVENUE_TYPE)},
        };
        if (receipt) revenue.emplace_back("receipt", *receipt);
        if (signature) revenue.emplace_back("receiptSignature", *signature);
        revenue.insert(revenue.end(), properties.begin(), properties.end());
        Sdk::ProductAnalytics::Shared()->LogEvent(REVENUE_EVENT, revenue);
    } catch (const std::exception& e) {
        EngineLog::Error(std::string("!!! logRevenue ") + e.what());
    }
}

// A subscription matches neither branch, as ProcessPurchase has already stored its flag.
void IAPManager::Grant(const std::string& productId) {
    if (const int* coins = COINS_AMOUNTS.Find(productId)) {
        if (auto* wallet = Currency::Instance()) wallet->Add(*coins, ProductTable::CoinLocation(productId));
    } else if (productId == SKU_DISABLE_ADS) {
        PlayerPrefsHelper::StoreInt(PlayerPrefsHelper::NO_ADS, 1);
        MenuPurchaseButtons::DisableBuyBt();
    }
}

// Runs after any processed product, not just ad removal. It finds the popup's parts by position,
// so reordering the buttons or their children changes what is hidden.
void IAPManager::CloseLevelPurchaseScreens() {
    auto* controller = levelController.Get();
    if (controller) {
        if (auto* timeout = controller->timeoutPopUp.Get(); timeout && timeout->IsVisible()) {
            auto buttons = timeout->Buttons();
            if (buttons.size() > 3) buttons[3]->gameObject().SetActive(false);
            for (std::size_t i = 0; i < 2 && i < buttons.size(); ++i) {
                const auto& children = buttons[i]->gameObject().Children();
                if (children.size() > 1) children[1]->SetActive(false);
            }
        }
    }
    // Stands outside both controller checks so that it is also cleared when no level is loaded,
    // and comes this late because the revenue step reads it.
    newPurchase = false;
    if (controller) {
        if (auto* offer = controller->purchasePopup.Get(); offer && offer->IsVisible()) offer->Hide(true);
    }
}

// ---- purchase failed

void IAPManager::OnPurchaseFailed(const StoreProduct& product, const std::string& reason) {
    EventController::Invoke(EventMessage::OnPurchaseFailed);
    newPurchase = false;
    if (auto* analytics = AnalyticCore::Instance())
        analytics->CastIapFail(product.definition.id, PurchaseLocation, VisualLevel(), 0, reason);
    // The log names the product by its store id, while analytics gets the table's id.
    Log(Replace(Replace("OnPurchaseFailed: FAIL. Product: '{0}', PurchaseFailureReason: {1}", "{0}",
                        product.storeSpecificId),
                "{1}", reason));
}
