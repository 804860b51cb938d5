#include "game/level/LevelTuning.h"

#include "game/app/TestLogic.h"

#include <utility>

namespace LevelTuning {

namespace {
Source& CurrentSource() {
    static Source source;
    return source;
}

template <class Getter>
bool Read(std::string_view key, bool defaultValue, Getter getter) {
    if (const Source& s = CurrentSource()) return s(key, defaultValue);
    const TestLogic* logic = TestLogic::Instance();
    return logic ? (logic->*getter)() : defaultValue;
}
}  // namespace

bool PictureZoom() { return Read("picture_zoom", false, &TestLogic::GetPictureZoom); }
bool FoundZoneMissclick() { return Read("found_zone_missclick", false, &TestLogic::GetFoundZoneMissclick); }
void SetSource(Source source) { CurrentSource() = std::move(source); }

}  // namespace LevelTuning
