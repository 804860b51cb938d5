#include "game/level/LevelTuning.h"

#include "game/app/TestLogic.h"

#include <type_traits>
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
    if (!logic) return defaultValue;
    if constexpr (std::is_member_function_pointer_v<Getter>) return (logic->*getter)();
    else return getter();
}
}  // namespace

bool PictureZoom() { return Read("picture_zoom", false, &TestLogic::GetPictureZoom); }
bool FoundZoneMissclick() { return Read("found_zone_missclick", false, &TestLogic::GetFoundZoneMissclick); }
bool TutorialUseHint() { return Read("tutorial_usehint", true, &TestLogic::GetTutorialHintEnabled); }
void SetSource(Source source) { CurrentSource() = std::move(source); }

}  // namespace LevelTuning
