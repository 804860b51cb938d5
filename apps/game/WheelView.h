#pragma once
// The prize wheel as the window shows it ("WheelPopup"): the turning face with its ten prizes,
// the pointer above it, the player's coins, the paid spin with its price and the ad spin, and a
// close button. Gone once hidden. All art is our own.

#include "platform/ui/PopupTemplate.h"

namespace Corvel {
class PopupManager;
}

namespace WheelView {

inline constexpr float WHEEL_SIZE = 820;  // canvas units
inline constexpr float WHEEL_Y = 140;     // the wheel's centre above the popup's centre

Corvel::PopupTemplate Template();
void Register(Corvel::PopupManager& popups);

}  // namespace WheelView
