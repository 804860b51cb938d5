#pragma once
// The popups of level sequencing as the window shows them: the shutter (its second child is the
// web-loading indicator), the disconnect popup (retry, then close) and the Facebook invitation
// (log in, then close). All art is drawn by our own code.

#include "platform/ui/PopupTemplate.h"

namespace LevelPopups {

Corvel::PopupTemplate Shutter();
Corvel::PopupTemplate Disconnect();
Corvel::PopupTemplate Facebook();

}  // namespace LevelPopups
