#pragma once
// CoinCounterView: the coin counter as the window shows it, on its own canvas over the play
// screen (a 1080 x 1920 reference fitted to the height): a dark pill at the top right with a coin,
// the count (a shadow label under the number, the counter's two labels) and a badge at its right
// end: a gold "+" while the player has coins (the price object), a green "play" otherwise (the
// ad object). A CurrencyUi on the canvas object drives it from the wallet's change message.

#include "game/app/CurrencyUi.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Vector2.h"

struct CoinCounterView {
    static constexpr int SORTING_ORDER = 5;
    static constexpr Corvel::Vector2 CENTRE_FROM_TOP_RIGHT{-200, -240};  // canvas units
    static constexpr Corvel::Vector2 SIZE{340, 110};

    CurrencyUi* counter = nullptr;

    static CoinCounterView Build(Corvel::Engine& engine);
};
