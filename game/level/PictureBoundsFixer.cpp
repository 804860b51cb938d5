/*
 * Holds each camera near the point where Start found it: Start must record those points before
 * LateUpdate measures offsets from them.
 */
#include "game/level/PictureBoundsFixer.h"

#include "platform/engine/GameObject.h"

#include <algorithm>

namespace {
Corvel::Vector2 PositionOf(const Corvel::Camera& cam) {
    const Corvel::Vector3 p = cam.gameObject().transform().localPosition;
    return {p.x, p.y};
}
}  // namespace

void PictureBoundsFixer::Start() {
    if (cam1) cam1StarPos = PositionOf(*cam1);
    if (cam2) cam2StarPos = PositionOf(*cam2);
}

void PictureBoundsFixer::LateUpdate() {
    if (auto* c = cam1.Get()) Fix(*c, cam1StarPos);
    if (auto* c = cam2.Get()) Fix(*c, cam2StarPos);
}

void PictureBoundsFixer::Fix(Corvel::Camera& cam, Corvel::Vector2 start) {
    position = PositionOf(cam) - start;
    const float z = UNZOOMED_SIZE / cam.orthographicSize;
    // At size 12.5, z is 2 and x is held to -20..20. Below z = 1 the bounds cross and the outer
    // min wins: z = 0.5 gives -40.
    position.x = std::min(std::max(position.x, HALF_WIDTH / z - HALF_WIDTH), HALF_WIDTH - HALF_WIDTH / z);
    position.y = std::min(std::max(position.y, HALF_HEIGHT / z - HALF_HEIGHT), HALF_HEIGHT - HALF_HEIGHT / z);
    // The local z is set to 0, whatever it was before.
    cam.gameObject().transform().localPosition = {start.x + position.x, start.y + position.y, 0};
}
