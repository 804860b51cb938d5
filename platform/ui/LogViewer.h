#pragma once
// LogViewer: the in-game log viewer of the scene. A player opens it by drawing circles on the
// screen; numOfCircleToShow is how many.

#include "platform/engine/Component.h"

namespace Corvel {

class LogViewer : public Component {
public:
    int numOfCircleToShow = 1;
};

}  // namespace Corvel
