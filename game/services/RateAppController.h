#pragma once
// RateAppController: the store-review prompt (Corvel::Sdk::ReviewPrompt) with localised texts and
// a support e-mail link: "RATE_APP_EMAIL", with "?subject=" and the escaped "RATE_APP_EMAIL_SUBJECT"
// when that text is not empty, and then "&body=" and the escaped "RATE_APP_EMAIL_BODY" when that
// one is not empty either. An empty address sets none. Main thread only.

#include <string>

class RateAppController {
public:
    RateAppController() = delete;

    static void ShowRateAppDialog();
    // Every character but the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX of its
    // UTF-8 bytes.
    static std::string EscapeUriData(const std::string& text);
};
