/*
 * Turns JSON text into shapes and back. Read parses the whole document, checks the array, then
 * builds each element through ReadInt and ReadPath; the first problem ends the read, and its
 * reason travels back through Fail. Nothing is kept between calls, so a refused file yields no
 * partial list. Polygon points stay empty here.
 */
#include "game/level/ShapeFile.h"

#include "platform/engine/Numeric.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

using Json = nlohmann::json;

// Returns false so that a check can report and leave in one statement; Read discards that value
// with a comma and returns nullopt.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

bool ReadInt(const Json& object, const char* key, std::int32_t& out, std::string* error) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_number()) return Fail(error, std::string("\"") + key + "\" is not a number");
    const double v = it->get<double>();
    // The limits lie one unit outside the integer range because truncation comes afterwards:
    // 2147483647.9 is accepted and becomes 2147483647, while 2147483648 is refused.
    if (!std::isfinite(v) || v <= double(std::numeric_limits<std::int32_t>::min()) - 1.0 ||
        v >= double(std::numeric_limits<std::int32_t>::max()) + 1.0)
        return Fail(error, std::string("\"") + key + "\" is out of range");
    out = Corvel::SaturatingCast<std::int32_t>(v);
    return true;
}

bool ReadPath(const Json& object, std::vector<float>& out, std::string* error) {
    auto it = object.find("path");
    if (it == object.end()) return true;
    if (!it->is_array()) return Fail(error, "\"path\" is not an array");
    if (it->size() % 2 != 0) return Fail(error, "\"path\" has an odd number of values");
    out.reserve(it->size());
    for (const auto& value : *it) {
        if (!value.is_number()) return Fail(error, "\"path\" holds a value that is not a number");
        const double v = value.get<double>();
        // Checked as a double, before the cast, since narrowing a value beyond the float range is
        // undefined.
        if (!std::isfinite(v) || std::fabs(v) > ShapeFile::MAX_COORDINATE)
            return Fail(error, "\"path\" holds a coordinate that is not finite or out of range");
        out.push_back(static_cast<float>(v));
    }
    return true;
}

}  // namespace

std::optional<std::vector<Shape>> ShapeFile::Read(std::string_view json, std::string* error) {
    // With exceptions switched off, a syntax error comes back as a discarded value.
    const Json doc = Json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded()) return Fail(error, "shapes file is not JSON"), std::nullopt;
    if (!doc.is_array()) return Fail(error, "shapes file is not an array"), std::nullopt;
    if (doc.empty()) return Fail(error, "shapes file is empty"), std::nullopt;
    if (doc.size() < MIN_SHAPES)
        return Fail(error, "shapes file has " + std::to_string(doc.size()) + " shapes, fewer than " +
                               std::to_string(MIN_SHAPES)),
               std::nullopt;
    std::vector<Shape> shapes;
    shapes.reserve(doc.size());
    for (const auto& element : doc) {
        Shape s;
        std::string why;
        // The && chain stops at the first bad key, so `why` holds one reason, such as: shape 2:
        // "width" is not a number.
        const bool ok = element.is_object() ? ReadInt(element, "x", s.x, &why) && ReadInt(element, "y", s.y, &why) &&
                                                  ReadInt(element, "width", s.width, &why) &&
                                                  ReadInt(element, "height", s.height, &why) &&
                                                  ReadPath(element, s.path, &why)
                                            : Fail(&why, "is not an object");
        if (!ok) return Fail(error, "shape " + std::to_string(shapes.size()) + ": " + why), std::nullopt;
        // Taken before the push, so the first shape gets 0.
        s.index = static_cast<std::int32_t>(shapes.size());
        shapes.push_back(std::move(s));
    }
    return shapes;
}

// ordered_json keeps the keys in the order they are added; plain json would sort them by name.
std::string ShapeFile::Write(const std::vector<Shape>& shapes) {
    using Ordered = nlohmann::ordered_json;
    Ordered out = Ordered::array();
    for (const auto& s : shapes) {
        Ordered path = Ordered::array();
        for (float v : s.path) {
            // 3.0 is written as 3 and 2.5 stays 2.5. The bound keeps the cast in range and also
            // stops infinity, which equals its own trunc.
            if (std::trunc(v) == v && std::fabs(v) < 1e9f)
                path.push_back(static_cast<std::int64_t>(v));
            else
                path.push_back(v);
        }
        Ordered shape = Ordered::object();
        shape["x"] = s.x;
        shape["y"] = s.y;
        shape["width"] = s.width;
        shape["height"] = s.height;
        shape["path"] = std::move(path);
        out.push_back(std::move(shape));
    }
    return out.dump();
}
