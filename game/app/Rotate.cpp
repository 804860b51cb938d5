/*
 * Adds to a stored angle and writes all three components back, overwriting rotation set elsewhere.
 */
#include "game/app/Rotate.h"

#include "platform/engine/Engine.h"

void Rotate::Start() { angle = transform().localEulerAngles; }

void Rotate::Update() {
    angle.y += DEGREES_PER_SECOND * static_cast<float>(engine().DeltaTime());
    transform().localEulerAngles = angle;
}
