#pragma once
// LevelData: one level's loaded content, filled by a LevelDataLoader and kept by the sequencer.

#include "platform/engine/Texture.h"

#include <memory>
#include <string>

struct LevelData {
    std::string name;       // never set or read
    std::string jsonLevel;  // the shapes text; "" until loaded
    std::shared_ptr<Corvel::Texture2D> picture1, picture2;
    int levelInd = 0;  // the file number, from 1

    explicit LevelData(int fileNumber = 0) : levelInd(fileNumber) {}

    const std::string& GetLevelJson() const { return jsonLevel; }
    const std::shared_ptr<Corvel::Texture2D>& GetFirstPicture() const { return picture1; }
    const std::shared_ptr<Corvel::Texture2D>& GetSecondPicture() const { return picture2; }

    bool IsCompleted() const { return !jsonLevel.empty() && picture1 && picture2; }
    // The shapes text reads as a playable shapes file (ShapeFile::Read: at least five shapes, every
    // path in pairs and in range) and both pictures are present. `error` says why not.
    bool IsCorrect(std::string* error = nullptr) const;
};

using LevelDataPtr = std::shared_ptr<LevelData>;
