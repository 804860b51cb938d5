#pragma once
// TouchHelper: the touches the platform reports for the current frame, as a fresh list in the
// order the fingers went down. The picture view's pan and zoom read touches through it.

#include "platform/engine/Component.h"
#include "platform/ui/TouchInput.h"

#include <vector>

class TouchHelper : public Corvel::Component {
public:
    static std::vector<Corvel::Touch> GetTouches();
};
