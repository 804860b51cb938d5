#pragma once
// LevelGenerator: one level of our own content from its file number. The first picture is a
// landscape drawn from the number's seed; the second is the same scene with 5 to 7 edits (an item
// recoloured, removed, added, moved or resized). Each edit's footprint, the box of every pixel it
// can change grown by a margin, becomes the difference's polygon (an octagon) in the shapes file;
// footprints never overlap. Both pictures are 800 x 500 RGB JPEGs of quality 90.
//
// Before a level is handed out its self-check passes: the JPEGs decode, the shapes file passes
// the content check, every zone holds a real difference and nothing outside the zones differs
// beyond JPEG noise. A seed whose edits fail it draws new edits. The same file number always
// gives the same bytes. Pure functions, safe from any thread.

#include "apps/levelgen/Scene.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace LevelGen {

constexpr int JPEG_QUALITY = 90;
constexpr int MIN_EDITS = 5, MAX_EDITS = 7;
constexpr float FOOTPRINT_MARGIN = 4;  // pixels around an edit's box
constexpr float ZONE_GAP = 6;          // pixels at least between two zones
// Largest channel difference JPEG coding may leave outside the zones.
constexpr int JPEG_NOISE = 48;

enum class EditKind { Recolour, Remove, Add, Move, Resize };
const char* EditName(EditKind kind);

struct Zone {
    EditKind kind;
    Box box;                  // footprint, whole pixels, y downwards
    std::vector<float> path;  // octagon in file coordinates
};

struct GeneratedLevel {
    int fileNumber = 0;
    std::uint64_t seed = 0;
    Scene first, second;
    std::vector<Zone> zones;
    std::vector<std::uint8_t> firstJpeg, secondJpeg;
    std::string shapesJson;
    int attempts = 0;  // edit sets drawn until one passed the self-check
};

std::uint64_t SeedOf(int fileNumber);

// The level of file number n (n >= 1); nullopt, with `error`, in the unlikely case that no edit
// set passed the self-check.
std::optional<GeneratedLevel> GenerateLevel(int fileNumber, std::string* error = nullptr);

// The self-check of a level's three files.
bool SelfCheck(const std::vector<std::uint8_t>& firstJpeg, const std::vector<std::uint8_t>& secondJpeg,
               const std::string& shapesJson, std::string* error = nullptr);

}  // namespace LevelGen
