#pragma once
// CurvedText: bends the Text of its object along an arc; arcDegrees is the angle the whole text
// spans (0 keeps it straight). Front ends draw it; the game only sets the angle. Main thread only.

#include "platform/engine/Component.h"

namespace Corvel {

class CurvedText : public Component {
public:
    float arcDegrees = 0;
};

}  // namespace Corvel
