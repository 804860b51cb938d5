#pragma once
// GameState: the progress record the game loader fills at start from the preferences
// "currentLevel", "policy" and "NoAds" (each 0 when absent). GameStateObject carries one on a
// scene object; nothing reads it afterwards.

#include "platform/engine/Component.h"

namespace Corvel {

struct GameState {
    int currentLevel = 0;
    int policy = 0;
    int payer = 0;
};

class GameStateObject : public Component {
public:
    GameState gameState;
};

}  // namespace Corvel
