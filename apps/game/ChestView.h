#pragma once
// The winner chest as the window shows it: the chest popup ("WinnerChestPopup": a closed chest
// while keys are short, else the open chest with its coins, the ad button that doubles them, the
// player's coins and the collect button) and the key bar widget (a key, a bar and "3/5") that
// the win popup and the start screen carry. Gone once hidden. All art is our own.

#include "platform/ui/PopupTemplate.h"
#include "platform/ui/Vector2.h"

class WinnerChestProgressController;

namespace Corvel {
class GameObject;
class PopupManager;
}  // namespace Corvel

namespace ChestView {

Corvel::PopupTemplate Template();
void Register(Corvel::PopupManager& popups);

// A key bar of 600 x 110 units at `position` from the centre of `parent`; with showPopupOnFull a
// complete bar queues the chest popup. Add it while `parent` is inactive (as in a popup template).
WinnerChestProgressController& AddProgressWidget(Corvel::GameObject& parent, Corvel::Vector2 position,
                                                 bool showPopupOnFull);

}  // namespace ChestView
