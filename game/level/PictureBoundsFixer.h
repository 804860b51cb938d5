#pragma once
// PictureBoundsFixer: after every frame's updates, keeps each picture camera inside its picture
// for its zoom. A camera's offset from its start position is held within
// (40 / z - 40 .. 40 - 40 / z) across and (25 / z - 25 .. 25 - 25 / z) up and down, with
// z = 25 / its orthographic size: at 100 % it is pinned to its start, at 200 % it may move 20
// world units across and 12.5 up or down. The lower bound is applied first, then the upper one.

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Vector2.h"

class PictureBoundsFixer : public Corvel::Component {
public:
    static constexpr float HALF_WIDTH = 40, HALF_HEIGHT = 25, UNZOOMED_SIZE = 25;

    Corvel::Ref<Corvel::Camera> cam1, cam2;
    Corvel::Vector2 cam1StarPos, cam2StarPos;
    Corvel::Vector2 position;  // working offset

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void Fix(Corvel::Camera& cam, Corvel::Vector2 start);
};
