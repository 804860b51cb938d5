#pragma once
// Rotate: turns its object about the vertical axis at DEGREES_PER_SECOND, from the angles it had at
// start.

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

class Rotate : public Corvel::Component {
public:
    static constexpr float DEGREES_PER_SECOND = 100.0f;

    Corvel::Vector3 angle;

protected:
    void Start() override;
    void Update() override;
};
