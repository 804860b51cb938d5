// The event catalogue of AnalyticCore: one operation per product-analytics event, each building
// the event's own properties in their fixed order and sending them through TrackEvent.

#include "game/app/FirebaseHelper.h"
#include "game/app/TestLogic.h"
#include "game/services/AnalyticCore.h"
#include "platform/engine/Preferences.h"

using Corvel::BrivoObject;
using Corvel::BrivoObjectPtr;
using Corvel::BrivoValue;

namespace {

// The remote-configuration service's own names of its currency events.
constexpr const char* EARN_VIRTUAL_CURRENCY_EVENT = "earn_virtual_currency";
constexpr const char* SPEND_VIRTUAL_CURRENCY_EVENT = "spend_virtual_currency";

// Builds a new map on each call. That matters because TrackEvent writes the common properties into
// the map it is given.
BrivoObjectPtr Props(std::initializer_list<BrivoObject::Entry> entries) { return BrivoObject::Create(entries); }

int ImagesVersion() { return Corvel::Preferences::Current()->GetInt("imagesVersion", 0); }

}  // namespace

// Gives no link when there is no TestLogic to ask; the level events then pass on the empty
// optional as their "imagesRootLink" value.
std::optional<std::string> AnalyticCore::ImagesRootLink() const {
    const TestLogic* testLogic = TestLogic::Instance();
    if (!testLogic) return std::nullopt;
    const auto& fails = Inputs().ContentLoadFailCount;
    const int failCount = fails ? fails() : 0;
    // Failure counts of 0, 1 and 2 give the main link, and 3 or more the fallback. Without a
    // counter source the count is 0, so the main link is used.
    return failCount < CONTENT_FALLBACK_FAILS ? testLogic->GetCDNImagesLink() : testLogic->GetCDNFallbackImagesLink();
}

void AnalyticCore::CastServerRegister(const std::string& result) { TrackEvent("Server register", Props({{"result", result}})); }

void AnalyticCore::CastUserInit() {
    // While Firebase has not fetched its configuration the flag stays false, so a later
    // RefreshFields tries again. After that the event goes out once for this component, unless
    // other code resets the public flag.
    if (userInitSent || !FirebaseHelper::Fetched()) return;
    userInitSent = true;
    TrackEvent("User init", nullptr);
}

void AnalyticCore::CastAchievement() { TrackEvent("Achievement", nullptr); }

void AnalyticCore::CastServerConnect(const std::string& result) { TrackEvent("Server connect", Props({{"result", result}})); }

void AnalyticCore::CastServerLogin(const std::string& result, const std::string& type) {
    TrackEvent("Server login", Props({{"result", result}, {"type", type}}));
}

void AnalyticCore::CastServerDisconnect() { TrackEvent("Server disconnect", nullptr); }

void AnalyticCore::CastLoadResourses(const std::string&, const std::string&) {}

void AnalyticCore::CastAppStarrted() { TrackEvent("App started", nullptr); }

void AnalyticCore::CastTutorial(const std::string& type) { TrackEvent("Tutorial", Props({{"type", type}})); }

void AnalyticCore::CastPolicyShown() { TrackEvent("Policy shown", nullptr); }

void AnalyticCore::CastPolicyInteract(const std::string& type) { TrackEvent("Policy interact", Props({{"type", type}})); }

void AnalyticCore::CastCurrencyIncreased(const std::string& location, int value) {
    TrackEvent("Currency increased", Props({{"location", location}, {"value", value}}));
    FirebaseHelper::LogEvent(EARN_VIRTUAL_CURRENCY_EVENT, "earn coins", value);
}

// The amount is sent as given, here and for an increase. Spending 50 is reported as 50, not as
// -50; the direction lies in the event name alone.
void AnalyticCore::CastCurrencyDecreased(const std::string& location, int value) {
    TrackEvent("Currency decreased", Props({{"location", location}, {"value", value}}));
    FirebaseHelper::LogEvent(SPEND_VIRTUAL_CURRENCY_EVENT, "spend coins", value);
}

void AnalyticCore::CastLevelStart(const std::string& type, int level, int stage, int diffsAll) {
    // TrackEvent has the same gate, but it is needed here as well: otherwise the stored counter
    // would grow for level starts whose event is dropped.
    if (!PassGate()) return;
    auto prefs = Corvel::Preferences::Current();
    // Counts the level starts since Start cleared the key: the first one stores 1, the second 2.
    // It lives in the preferences so that Init can send it if the services start late.
    const int starts = prefs->GetInt(SESSION_LEVEL_STARTS_KEY, 0) + 1;
    prefs->SetInt(SESSION_LEVEL_STARTS_KEY, starts);
    TrackEvent(LEVEL_START_EVENT, Props({{"imagesRootLink", BrivoValue(ImagesRootLink())},
                                         {"type", type},
                                         {"level", level},
                                         {"stage", stage},
                                         {"diffsAll", diffsAll},
                                         {"imagesVersion", ImagesVersion()}}));
    // The user property is updated after the event, so the second "Level start" goes out while the
    // property still reads 1. The gate above makes sure there is a client, without which this call
    // would do nothing.
    SetUserProperty(SESSION_LEVEL_STARTS_KEY, starts);
}

void AnalyticCore::CastLevelFinish(const std::string& result, const std::string& type, int level, int stage,
                                   int diffsAll, int diffsFound, int progress, int time, int hints, int hintsFree,
                                   int boosters, int misclicks, const std::vector<ZoneReport>& processInfo) {
    // Checked before the counter changes, so a finish that is not reported is not counted either.
    if (!PassGate()) return;
    // Only this exact text counts as a completed level. With any other result the event is still
    // sent, but the counter and its user property stay as they are.
    if (result == "WIN") {
        auto prefs = Corvel::Preferences::Current();
        const int completed = prefs->GetInt(SESSION_LEVELS_COMPLETED_KEY, 0) + 1;
        prefs->SetInt(SESSION_LEVELS_COMPLETED_KEY, completed);
        // Set before the event, the other way round from CastLevelStart, so a won level's "Level
        // finish" follows a count that already includes it.
        SetUserProperty(SESSION_LEVELS_COMPLETED_KEY, completed);
    }
    auto properties = Props({{"imagesRootLink", BrivoValue(ImagesRootLink())},
                             {"result", result},
                             {"type", type},
                             {"level", level},
                             {"stage", stage},
                             {"diffsAll", diffsAll},
                             {"diffsFound", diffsFound},
                             {"progress", progress},
                             {"time", time},
                             {"hints", hints},
                             {"hintsFree", hintsFree},
                             {"boosters", boosters},
                             {"misclicks", misclicks},
                             {"imagesVersion", ImagesVersion()}});
    // The keys are numbered by position in the list, not by zone. The entries {4, 12} and {2, 30}
    // give zone0id 4, zone0time 12, zone1id 2 and zone1time 30. An empty list adds no keys, so the
    // number of keys varies with the level.
    for (std::size_t i = 0; i < processInfo.size(); ++i) {
        const std::string index = std::to_string(i);
        properties->Set("zone" + index + "id", processInfo[i].zoneInd);
        properties->Set("zone" + index + "time", processInfo[i].zoneTime);
    }
    // The zone keys must be in the map by now, because TrackEvent converts it at once and also
    // sends the secondary service's buffer after this event.
    TrackEvent(LEVEL_FINISH_EVENT, properties);
}

void AnalyticCore::CastWindowShown(const std::string& type) { TrackEvent("Window shown", Props({{"type", type}})); }

void AnalyticCore::CastAdShown(const std::string&, const std::string&, int) {}

void AnalyticCore::CastIapFail(const std::string& product, const std::string& location, int level, int stage,
                               const std::string& reason) {
    // The level goes out one higher than it was passed, so 4 is reported as 5. The level start and
    // finish events send theirs unchanged, so callers must keep to each method's own counting.
    TrackEvent("IAP failed", Props({{"product", product},
                                    {"location", location},
                                    {"level", level + 1},
                                    {"stage", stage},
                                    {"reason", reason}}));
}

void AnalyticCore::CastSocialNetworklogin(const std::string& name, const std::string& result) {
    TrackEvent("Social network login", Props({{"name", name}, {"result", result}}));
}

void AnalyticCore::CastRateUs(const std::string& result) { TrackEvent("Rate us", Props({{"result", result}})); }

void AnalyticCore::CastSupport() {}

void AnalyticCore::NotificationReceived(const std::string& type, const std::string& payload) {
    // Read when the notification arrives, with 0 as the default. A value of 1 sets only the first
    // flag and 2 only the second; with 0 or, say, 3 both are false, and the number itself still
    // tells them apart.
    const int abNewPush = TestLogic::GetConfigValue<int>("abNewPush", 0);
    TrackEvent("Notify received", Props({{"type", type},
                                         {"payload", payload},
                                         {"abNewPush", abNewPush},
                                         {"test_newpush", abNewPush == 1},
                                         {"test_newpush2", abNewPush == 2}}));
}

void AnalyticCore::CastAdRevenue(double revenue, const std::string& networkName, const std::string& adUnitIdentifier,
                                 const std::string& placement, const std::string& countryCode) {
    TrackEvent("Ad revenue", Props({{"revenue", revenue},
                                    {"networkName", networkName},
                                    {"adUnitIdentifier", adUnitIdentifier},
                                    {"placement", placement},
                                    {"countryCode", countryCode}}));
}

void AnalyticCore::CastChampionshipFinished(int place, int reward) {
    TrackEvent("ChampionshipFinished", Props({{"ChampionshipPlace", place}, {"ChampionshipReward", reward}}));
}

void AnalyticCore::CastChangeUser(const std::string& toUser) { TrackEvent("Change profile", Props({{"toUser", toUser}})); }

void AnalyticCore::CastAttribution(const std::string& campaignId, const std::string& campaign,
                                   const std::string& creativeId, const std::string& creative,
                                   const std::string& group, const std::string& raw) {
    // Shares its event name with SetAdjustAttribution but has other keys. It also goes through
    // TrackEvent, so it gets the common properties and reaches both services.
    TrackEvent("Attribution", Props({{"campaignId", campaignId},
                                     {"campaign", campaign},
                                     {"creativeId", creativeId},
                                     {"creative", creative},
                                     {"group", group},
                                     {"raw", raw}}));
}

void AnalyticCore::SetAttributonProperties(const std::string& campaignId, const std::string& campaign,
                                           const std::string& creativeId, const std::string& creative,
                                           const std::string& group, const std::string& raw) {
    // The lines below use the client directly, so the gate has to make sure that there is one.
    // This method sets user properties only and sends no event.
    if (!PassGate()) return;
    client_->SetUserPropertyText("attributionCampaignId", campaignId);
    client_->SetUserPropertyText("attributionCampaign", campaign);
    client_->SetUserPropertyText("attributionCreativeId", creativeId);
    client_->SetUserPropertyText("attributionCreative", creative);
    client_->SetUserPropertyText("attributionGroup", group);
    client_->SetUserPropertyText("attributionRaw", raw);
}

// LogCallback ends here for exception lines from the engine log. TrackError sends an event of the
// same name by its own path, so a change to the keys of one does not reach the other.
void AnalyticCore::CastError(const std::string& logh, const std::string& stackTrace) {
    TrackEvent(ERROR_EVENT, Props({{"type", "Exception"}, {"stackTrace", stackTrace}, {"logh", logh}}));
}
