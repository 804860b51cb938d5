#pragma once
// PointModel: one polygon vertex in picture space (origin at the lower-left corner, y upwards).

#include <cstdint>

struct PointModel {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(PointModel, PointModel) = default;
};
