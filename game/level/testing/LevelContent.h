#pragma once
// Level content for tests: the built-in levels our generator wrote into assets/, and shapes files
// with a chosen number of shapes.

#include "game/level/Shape.h"
#include "game/level/ShapeFile.h"
#include "platform/engine/BuiltinFiles.h"

#include <string>

inline std::string BuiltinText(const std::string& name) {
    return Corvel::BuiltinFiles(Corvel::BuiltinFiles::DefaultRoot()).ReadText(name).value_or("");
}
inline std::string Picture(int index) { return BuiltinText("img5_1_" + std::to_string(index) + ".jpg"); }

inline std::string ShapesText(int count) {
    std::vector<Shape> shapes;
    for (int i = 0; i < count; ++i) {
        Shape s;
        s.x = 10 + 60 * i;
        s.y = 20;
        s.width = 40;
        s.height = 40;
        s.path = {float(s.x), 20, float(s.x + 40), 20, float(s.x + 40), 60};
        shapes.push_back(s);
    }
    return ShapeFile::Write(shapes);
}
