/*
 * Turns one paid impression into calls on the shared analytics and attribution objects. The amount
 * is chosen first, by CurrentOrCallbackRevenue or straight from the callback, then goes through
 * Send and last to LogLine. Send checks it before the first call, so a refused amount reaches no
 * service. The one piece of state kept here is the Sources object behind Inputs, read anew for
 * each impression.
 */
#include "game/services/AdRevenueReport.h"

#include "game/app/FirebaseHelper.h"
#include "game/app/TestLogic.h"
#include "game/services/AnalyticCore.h"
#include "platform/runtime/EngineLog.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/ProductAnalytics.h"

#include <cmath>
#include <sstream>

namespace AdRevenueReport {

using namespace Corvel::Sdk;

// Built on first use and returned by reference, so a caller can fill it at any time and empty it
// by assigning {}.
Sources& Inputs() {
    static Sources sources;
    return sources;
}

double CurrentOrCallbackRevenue(const std::string& adUnitId, const AdInfo& callbackAd) {
    // With a callback value of 0.25, a current 0.75 gives 0.75 and a current -1 gives 0.25.
    // Another negative current value, such as -0.5, is returned as it is and then refused by Send.
    const auto current = AdMediation::Shared()->GetAdInfo(adUnitId);
    return current && current->Revenue != -1.0 ? current->Revenue : callbackAd.Revenue;
}

bool Send(const Format& format, double revenue, const AdInfo& ad) {
    // NaN < 0 is false, so the sign test alone would let NaN through, and positive infinity too.
    // Zero is accepted.
    if (!std::isfinite(revenue) || revenue < 0) {
        Corvel::EngineLog::Error(std::string("Ad revenue ") + std::to_string(revenue) + " of the " +
                                 format.impressionFormat + " unit " + ad.AdUnitIdentifier +
                                 " from the ad SDK is not a revenue; not reported");
        return false;
    }
    auto primary = ProductAnalytics::Shared();
    primary->AddUserPropertyDouble(format.revenueProperty, revenue);
    primary->AddUserPropertyDouble("adRevenue", revenue);

    AttributionAdRevenue record;
    record.source = ATTRIBUTION_SOURCE;
    record.revenue = revenue;
    record.currency = CURRENCY;
    record.adRevenueNetwork = ad.NetworkName;
    record.adRevenueUnit = ad.AdUnitIdentifier;
    record.adRevenuePlacement = ad.Placement;
    // Calling an empty std::function throws, hence the test. A level of 3 is sent as "4", an empty
    // source as "1".
    const int visualLevel = Inputs().VisualLevel ? Inputs().VisualLevel() : 0;
    record.callbackParameters = {{"level", std::to_string(visualLevel + 1)},
                                 {"in_game_time", std::to_string(TestLogic::InGameTime)},
                                 {"session_idx ", std::to_string(TestLogic::AppStartedCount)}};
    Attribution::Shared()->TrackAdRevenue(record);

    // With no analytics core this step is skipped and the later ones still run.
    if (format.castEachImpression)
        if (auto* analytics = AnalyticCore::Instance())
            analytics->CastAdRevenue(revenue, ad.NetworkName, ad.AdUnitIdentifier, ad.Placement,
                                     AdMediation::Shared()->CountryCode());

    FirebaseHelper::LogEvent("ad_impression", {{"ad_platform", std::string(AD_PLATFORM)},
                                               {"ad_source", ad.NetworkName},
                                               {"ad_unit_name", ad.AdUnitIdentifier},
                                               {"ad_format", std::string(format.impressionFormat)},
                                               {"currency", std::string(CURRENCY)},
                                               {"value", revenue}});
    FirebaseHelper::LogEvent("purchase", {{"items", std::string("Ads")}, {"currency", std::string(CURRENCY)}, {"value", revenue}});

    BufferedAdRevenue buffered;
    buffered.amount = revenue;
    buffered.currency = CURRENCY;
    buffered.adNetwork = ad.NetworkName;
    buffered.adType = format.bufferedType;
    buffered.adUnitId = ad.AdUnitIdentifier;
    buffered.placement = ad.Placement;
    auto secondary = BufferedAnalytics::Shared();
    secondary->ReportAdRevenue(buffered);
    // Comes after ReportAdRevenue so that this impression's record is in the buffer when it is
    // sent.
    secondary->SendEventsBuffer();
    return true;
}

// Prints the amount without a check of its own. The stream writes 0.25 where std::to_string would
// write 0.250000.
void LogLine(double revenue, const AdInfo& ad) {
    std::ostringstream line;
    line << "Ad revenue paid: " << revenue << " (country " << AdMediation::Shared()->CountryCode() << ", network "
         << ad.NetworkName << ", unit " << ad.AdUnitIdentifier << ", placement " << ad.Placement << ")";
    Corvel::EngineLog::Error(line.str());
}

}  // namespace AdRevenueReport
