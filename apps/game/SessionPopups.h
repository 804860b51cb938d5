#pragma once
// The level session's popups as the window shows them, in the button order the level controller
// relies on: the time-out popup (extra time and skip, each with its badge as child 1, retry, then
// remove ads), the win popup (its WinPopup fields set; next level first among its buttons, which
// sends "OnNextLevelClick"; its show ends with "WinCanvasShowned"), the terms popup (read, then
// accept) and the remove-ads offer (buy, then decline).

#include "platform/ui/PopupTemplate.h"

namespace SessionPopups {

Corvel::PopupTemplate TimeOut();
Corvel::PopupTemplate Win();
Corvel::PopupTemplate Terms();
Corvel::PopupTemplate RemoveAds();

}  // namespace SessionPopups
