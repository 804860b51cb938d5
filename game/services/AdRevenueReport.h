#pragma once
// AdRevenueReport: what one advertisement impression's revenue (US dollars) is told to, the same
// for every format but for the names and one step:
//   1. the primary product-analytics service adds it to the format's property and to "adRevenue";
//   2. the attribution SDK gets an ad-revenue record with the callback parameters "level" (the
//      shown level + 1), "in_game_time" and "session_idx " (the key ends with a blank);
//   3. AnalyticCore::CastAdRevenue, for the formats that report each impression (not banners);
//   4. the remote-configuration service's "ad_impression" event, then its purchase event;
//   5. the secondary product-analytics service's ad-revenue record, then its buffer sent.
// Send runs these steps; LogLine writes the closing error-level line of the values (a banner adds
// to its own sum in between).
//
// The shown level comes from the level sequencer, a part built above this one, through Inputs();
// while it is empty the level counts as 0. Main thread only.

#include "platform/sdk/AdMediation.h"
#include "platform/sdk/BufferedAnalytics.h"

#include <functional>
#include <string>

namespace AdRevenueReport {

// The mediation SDK's identifier in the attribution SDK's records and its platform name in
// "ad_platform": settings of ours.
inline constexpr const char* ATTRIBUTION_SOURCE = "local_mediation";
inline constexpr const char* AD_PLATFORM = "LocalMediation";
inline constexpr const char* CURRENCY = "USD";

struct Format {
    const char* revenueProperty;  // "adRevenueRewarded", ...
    const char* impressionFormat;  // "ad_format" of "ad_impression"
    Corvel::Sdk::BufferedAdRevenue::Type bufferedType;
    bool castEachImpression;  // AnalyticCore::CastAdRevenue per impression
};
inline constexpr Format REWARDED{"adRevenueRewarded", "Rewarded", Corvel::Sdk::BufferedAdRevenue::Type::Rewarded, true};
inline constexpr Format INTERSTITIAL{"adRevenueInterstitial", "Interstitial",
                                     Corvel::Sdk::BufferedAdRevenue::Type::Interstitial, true};
inline constexpr Format BANNER{"adRevenueBanner", "Banner", Corvel::Sdk::BufferedAdRevenue::Type::Banner, false};

struct Sources {
    std::function<int()> VisualLevel;  // LevelLoader::VisualLevel (0-based)
};
Sources& Inputs();

// The revenue a format reports: the SDK's current ad information for the unit when it has one
// whose revenue is not exactly -1, else the callback's.
double CurrentOrCallbackRevenue(const std::string& adUnitId, const Corvel::Sdk::AdInfo& callbackAd);

// Steps 1 to 5 for `revenue` of the impression `ad` (its network, unit and placement). A revenue
// that is not a finite number of 0 or more is logged and reports nothing (false).
bool Send(const Format& format, double revenue, const Corvel::Sdk::AdInfo& ad);
void LogLine(double revenue, const Corvel::Sdk::AdInfo& ad);

}  // namespace AdRevenueReport
