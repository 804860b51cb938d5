#pragma once
// The A/B switches the level's components read, each with its default: TestLogic's getters when a
// TestLogic is in the scene, else the default. SetSource replaces where the values come from (a
// test's table of switches); nullptr goes back to TestLogic.

#include <functional>
#include <string_view>

namespace LevelTuning {

// "picture_zoom": pinch zoom on the pictures (default false).
bool PictureZoom();
// "found_zone_missclick": a tap inside an already found zone counts as a miss (default false).
bool FoundZoneMissclick();
// "tutorial_usehint": the tutorial's hint step waits for its button before the tutorial ends
// (default true).
bool TutorialUseHint();

using Source = std::function<bool(std::string_view key, bool defaultValue)>;
void SetSource(Source source);

}  // namespace LevelTuning
