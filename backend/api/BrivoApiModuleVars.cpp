/*
 * Sends "vars.getAll" and turns the reply into both the callback's list and the values behind the
 * typed getters. GetAll uses SendWith, not Send, because the reply changes the module: its handler
 * runs OnGetAllReply, which passes the elements to Store before the callback, so a callback that
 * calls a getter sees the new values. Table, the Index enum and _values share one order, since the
 * same macro list expands into the first two.
 */
#include "backend/api/BrivoApiModuleVars.h"

#include "backend/api/BrivoApiConvert.h"

#include <utility>

namespace Corvel::Brivo {

const std::array<BrivoApiModuleVars::VariableInfo, BrivoApiModuleVars::COUNT>& BrivoApiModuleVars::Table() {
    static const std::array<VariableInfo, COUNT> table{{
#define CORVEL_GV_INFO(key, type) {#key, Type::type},
        CORVEL_GAME_VARIABLES(CORVEL_GV_INFO)
#undef CORVEL_GV_INFO
    }};
    return table;
}

BrivoApiModuleVars::BrivoApiModuleVars(Private) {
    // Picks the variant's alternative by type. A default-constructed slot holds Int, so without
    // this loop a Float getter called before the first reply would throw std::bad_variant_access.
    for (std::size_t i = 0; i < COUNT; ++i) {
        if (Table()[i].type == Type::Int)
            _values[i] = Int{0};
        else
            _values[i] = Float{0};
    }
}

bool BrivoApiModuleVars::GetAll(GetAllCallback callback) {
    return GetAllRow::SendWith<BrivoApiModuleVars>(
        weak_from_this(),
        [callback = std::move(callback)](BrivoApiModuleVars& self, const std::string& code,
                                         const BrivoObjectPtr& data) { self.OnGetAllReply(code, data, callback); });
}

void BrivoApiModuleVars::OnGetAllReply(const std::string& code, const BrivoObjectPtr& data,
                                       const GetAllCallback& callback) {
    std::vector<GameVariable> list;
    From::List<"data", GameVariable>::ForEach(From::Require(data), [&](GameVariable&& variable) {
        list.push_back(std::move(variable));
        // Reads the list's copy because the move above has emptied variable.
        Store(list.back());
    });
    if (callback) callback(code, std::move(list));
}

void BrivoApiModuleVars::Store(const GameVariable& variable) {
    // An element without a key stays in the callback's list but stores nothing.
    if (!variable.key) return;
    for (std::size_t i = 0; i < COUNT; ++i) {
        const VariableInfo& info = Table()[i];
        if (*variable.key != info.key) continue;
        if (info.type == Type::Int) {
            auto value = BrivoApiConvert::ToInt32(variable.val);
            if (!value) throw BrivoApiReplyError(std::string("\"vars.getAll\" value of ") + info.key + " is a " +
                                                 std::string(BrivoValueKindName(variable.val.Kind())) +
                                                 " that is no 32-bit integer");
            _values[i] = *value;
        } else {
            auto value = BrivoApiConvert::ToFloat(variable.val);
            if (!value) throw BrivoApiReplyError(std::string("\"vars.getAll\" value of ") + info.key + " is a " +
                                                 std::string(BrivoValueKindName(variable.val.Kind())) +
                                                 " that is no number");
            _values[i] = *value;
        }
    }
}

}  // namespace Corvel::Brivo
