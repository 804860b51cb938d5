#pragma once
// The tuning switches of the A/B settings that the level's components read, each with its
// default. The values come from the game's A/B settings; SetSource replaces where they come from
// (a test's table of switches), nullptr goes back to the defaults.

#include <functional>
#include <string_view>

namespace LevelTuning {

// "picture_zoom": pinch zoom on the pictures (default false).
bool PictureZoom();
// "found_zone_missclick": a tap inside an already found zone counts as a miss (default false).
bool FoundZoneMissclick();

using Source = std::function<bool(std::string_view key, bool defaultValue)>;
void SetSource(Source source);

}  // namespace LevelTuning
