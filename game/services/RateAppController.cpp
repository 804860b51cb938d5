/*
 * Fills a review dialog and an optional mail link from the locale table, reports the showing to
 * analytics if a core exists, and passes both to the shared prompt.
 */
#include "game/services/RateAppController.h"

#include "game/app/LocaleManager.h"
#include "game/services/AnalyticCore.h"
#include "platform/net/PercentEncoding.h"
#include "platform/runtime/EngineLog.h"
#include "platform/sdk/ReviewPrompt.h"

using Corvel::Utils::LocaleManager;

std::string RateAppController::EscapeUriData(const std::string& text) { return Corvel::PercentEncode(text); }

void RateAppController::ShowRateAppDialog() {
    Corvel::EngineLog::Log("[RateAppController] ShowRateAppDialog");
    if (auto* core = AnalyticCore::Instance()) core->CastRateUs("shown");

    Corvel::Sdk::ReviewDialogContent content{
        LocaleManager::GetString("RATE_APP_Title"),
        LocaleManager::GetString("RATE_APP_Message"),
        LocaleManager::GetString("RATE_APP_LowRatingMessage"),
        LocaleManager::GetString("RATE_APP_HighRatingMessage"),
        LocaleManager::GetString("RATE_APP_PostponeButtonText"),
        LocaleManager::GetString("RATE_APP_RefuseButtonText"),
        LocaleManager::GetString("RATE_APP_RateButtonText"),
        LocaleManager::GetString("RATE_APP_CancelButtonText"),
        LocaleManager::GetString("RATE_APP_FeedbackButtonText"),
    };

    auto prompt = Corvel::Sdk::ReviewPrompt::Shared();
    std::string e = LocaleManager::GetString("RATE_APP_EMAIL");
    // Only a key with an empty value turns the link off: a missing key gives its own name, which
    // would become the address.
    if (!e.empty()) {
        const std::string subject = LocaleManager::GetString("RATE_APP_EMAIL_SUBJECT");
        // The body is nested here because its "&" needs the "?" that the subject opens; with an
        // empty subject it is dropped.
        if (!subject.empty()) {
            // Only the text is escaped, so an "&" in it cannot begin a new field; the address
            // stays as written, scheme included.
            e += "?subject=" + EscapeUriData(subject);
            const std::string body = LocaleManager::GetString("RATE_APP_EMAIL_BODY");
            if (!body.empty()) e += "&body=" + EscapeUriData(body);
        }
        prompt->SetSupportEmail(e);
    }
    Corvel::EngineLog::Log("mailto string: " + e);
    prompt->Show(content);
}
