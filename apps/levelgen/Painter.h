#pragma once
// Painter: draws a Scene with cairo into an 800 x 500 RGBA picture, anti-aliased. The same scene
// always gives the same pixels, and each item touches only the pixels of its own box. Safe from any
// thread (pictures are drawn one at a time).

#include "apps/levelgen/Scene.h"
#include "platform/engine/ImageCodec.h"

namespace LevelGen {

Corvel::RgbaImage Paint(const Scene& scene);

}  // namespace LevelGen
