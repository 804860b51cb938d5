#pragma once
// The popups of level sequencing as the window shows them: the shutter (its second child is the
// web-loading indicator), the disconnect popup (retry, then close), the Facebook invitation (log
// in, then close), the coming-soon popup (one close button) and the no-space popup of the
// verified preference writes (its localised message and one retry button; gone once hidden). All
// art is drawn by our own code.

#include "platform/ui/PopupTemplate.h"

class LevelLoader;
class PlayerPrefsHelper;

namespace LevelPopups {

Corvel::PopupTemplate Shutter();
Corvel::PopupTemplate Disconnect();
Corvel::PopupTemplate Facebook();
Corvel::PopupTemplate ComingSoon();
Corvel::PopupTemplate NoSpace();

// Gives the scene's sequencer its four popup templates, and the verified writer its no-space
// popup. Call before the object wakes (while it is inactive), since the sequencer may show the
// Facebook popup as it starts.
void Apply(LevelLoader& loader);
void Apply(PlayerPrefsHelper& writer);

}  // namespace LevelPopups
