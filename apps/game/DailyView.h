#pragma once
// The daily-reward popup as the window shows it ("PopupDailyBonus"): seven day cells (a caption,
// the gift and a bar: half full for today's gift to take, full once taken or passed), the coin
// counter, the ad button for one coin and a close button. Gone once hidden, so each opening
// starts afresh. All art is our own.

#include "platform/ui/PopupTemplate.h"

namespace Corvel {
class PopupManager;
}

namespace DailyView {

inline constexpr const char* POPUP_NAME = "PopupDailyBonus";

Corvel::PopupTemplate Template();
void Register(Corvel::PopupManager& popups);

}  // namespace DailyView
