/*
 * Turns the file path into picture-space vertices; y is widened to 64 bits so the flip cannot
 * overflow before saturating.
 */
#include "game/level/Shape.h"

#include "platform/engine/Numeric.h"

void Shape::ExtractPoints() {
    for (std::size_t i = 0; i + 1 < path.size(); i += 2) {
        const auto px = Corvel::SaturatingCast<std::int32_t>(path[i]);
        const std::int64_t fileY = Corvel::SaturatingCast<std::int32_t>(path[i + 1]);
        points.push_back({px, Corvel::SaturatingCast<std::int32_t>(std::int64_t{PICTURE_HEIGHT} - fileY)});
    }
}
