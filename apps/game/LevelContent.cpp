/*
 * Reads a level's two pictures and then its shapes, stopping at the first file that fails, so a
 * caller gets a complete level or nothing.
 */
#include "apps/game/LevelContent.h"

#include "game/level/ShapeFile.h"

std::optional<LevelContent> LevelContent::LoadBuiltin(const Corvel::BuiltinFiles& files, int fileNumber, std::string& error) {
    const std::string n = std::to_string(fileNumber);
    LevelContent content;
    content.fileNumber = fileNumber;
    for (int i = 0; i < 2; ++i) {
        // File number 3 gives "img5_3_0.jpg" and then "img5_3_1.jpg"; the index in the name is
        // also the slot in pictures.
        const std::string name = "img5_" + n + "_" + std::to_string(i) + ".jpg";
        const auto bytes = files.Read(name);
        if (!bytes) {
            error = "no built-in file " + name;
            return std::nullopt;
        }
        auto picture = std::make_shared<Corvel::Texture2D>();
        std::string why;
        if (!picture->LoadImage(*bytes, &why)) {
            // The decoder's reason follows the file name, which tells a broken file from one that
            // is absent.
            error = name + ": " + why;
            return std::nullopt;
        }
        picture->name = name;
        content.pictures[static_cast<std::size_t>(i)] = std::move(picture);
    }
    const std::string shapesName = "json5_" + n + "_data.json";
    const auto json = files.ReadText(shapesName);
    if (!json) {
        error = "no built-in file " + shapesName;
        return std::nullopt;
    }
    std::string why;
    auto shapes = ShapeFile::Read(*json, &why);
    if (!shapes) {
        error = shapesName + ": " + why;
        return std::nullopt;
    }
    // Points are extracted before the shapes are handed over, so every shape in a returned level
    // has been through this step.
    for (auto& shape : *shapes) shape.ExtractPoints();
    content.shapes = std::move(*shapes);
    return content;
}
