#pragma once
// UserAttribute: one player attribute as the server sends it ({"key", "val"}); `val` keeps the
// decoded value's own kind.

#include "backend/api/BrivoApiRecord.h"

namespace Corvel::Brivo {

struct UserAttribute : BrivoApiRecord<UserAttribute> {
    std::optional<std::string> key;
    BrivoValue val;

    UserAttribute() = default;
    UserAttribute(const BrivoObjectPtr& data) { ReadFrom(data); }
    static constexpr auto Fields() {
        return std::tuple{RecordField("key", &UserAttribute::key), RecordField("val", &UserAttribute::val)};
    }
};

}  // namespace Corvel::Brivo
