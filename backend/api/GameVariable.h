#pragma once
// GameVariable: one game variable of "vars.getAll" ({"key", "val"}); `val` in its own kind.

#include "backend/api/BrivoApiRecord.h"

namespace Corvel::Brivo {

struct GameVariable : BrivoApiRecord<GameVariable> {
    std::optional<std::string> key;
    BrivoValue val;

    GameVariable() = default;
    GameVariable(const BrivoObjectPtr& data) { ReadFrom(data); }
    static constexpr auto Fields() {
        return std::tuple{RecordField("key", &GameVariable::key), RecordField("val", &GameVariable::val)};
    }
};

}  // namespace Corvel::Brivo
