#include "game/level/LevelTuning.h"

#include <utility>

namespace LevelTuning {

namespace {
Source& CurrentSource() {
    static Source source;
    return source;
}
bool Read(std::string_view key, bool defaultValue) {
    const Source& s = CurrentSource();
    return s ? s(key, defaultValue) : defaultValue;
}
}  // namespace

bool PictureZoom() { return Read("picture_zoom", false); }
bool FoundZoneMissclick() { return Read("found_zone_missclick", false); }
void SetSource(Source source) { CurrentSource() = std::move(source); }

}  // namespace LevelTuning
