#pragma once
// The tuning switches of the A/B settings that the level's components read.

namespace LevelTuning {
// "picture_zoom": pinch zoom on the pictures (default false).
bool PictureZoom();
// "found_zone_missclick": a tap inside an already found zone counts as a miss (default false).
bool FoundZoneMissclick();
}  // namespace LevelTuning
