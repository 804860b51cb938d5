#pragma once
// UserAttributeSetMulti: one entry of a multiple attribute set ({"key", "val", "action"}).

#include "backend/api/BrivoApiRecord.h"

namespace Corvel::Brivo {

struct UserAttributeSetMulti : BrivoApiRecord<UserAttributeSetMulti> {
    std::optional<std::string> key;
    BrivoValue val;
    std::optional<std::string> action;

    UserAttributeSetMulti() = default;
    UserAttributeSetMulti(const BrivoObjectPtr& data) { ReadFrom(data); }
    static constexpr auto Fields() {
        return std::tuple{RecordField("key", &UserAttributeSetMulti::key), RecordField("val", &UserAttributeSetMulti::val),
                          RecordField("action", &UserAttributeSetMulti::action)};
    }
};

}  // namespace Corvel::Brivo
