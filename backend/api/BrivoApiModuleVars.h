#pragma once
// BrivoApiModuleVars: the game variables the server publishes for the whole game, the known ones
// kept in typed properties (all 0 until a reply carries them).
//
// Every "vars.getAll" reply, whatever its error code, is read element by element: each element
// joins the callback's list, and an element whose key is one of the table below stores its value
// converted to the property's type (int: integers, floats rounded half to even, decimal text,
// true/false as 1/0, none as 0; float: numbers, numeric text, true/false, none as 0). A later
// element of the same key wins; keys missing from a reply keep their values. A "data" that is no
// list gives the callback an empty list and changes nothing. An element that is neither a record
// nor none, or a value that does not convert, ends the reading there (the request layer logs it):
// what was stored before stays, the callback is not called.
//
// GetAll returns true when the request was handed to the request layer and false when no request
// could be made (then nothing changes and the callback is never called). Main thread only.

#include "backend/api/BrivoApiOperation.h"
#include "backend/api/GameVariable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace Corvel::Brivo {

// X(key, type): type is Int (32-bit signed) or Float (single precision).
#define CORVEL_GAME_VARIABLES(X)        \
    X(coreProjectVersion, Int)          \
    X(coreProjectDeployDate, Int)       \
    X(champTourBotCount, Int)           \
    X(champTourBotPlayMaxK, Float)      \
    X(coreDebugUDPMinLatency, Int)      \
    X(coreDebugUDPMaxLatency, Int)      \
    X(leaderboardEnabled, Int)          \
    X(coreDebugUDPPacketLossRate, Int)  \
    X(champTourBotPlayMinK, Float)      \
    X(champTourUnlockLevel, Int)        \
    X(champTourEnabled, Int)            \
    X(champTourBotFinishMaxPoints, Int) \
    X(champTourBotFinishMinPoints, Int) \
    X(champTourBotStartMaxPoints, Int)  \
    X(champTourLength, Int)             \
    X(champTourCooldown, Int)           \
    X(pointsEnabled, Int)

class BrivoApiModuleVars : public std::enable_shared_from_this<BrivoApiModuleVars> {
public:
    using Int = std::int32_t;
    using Float = float;

    using GetAllRow = BrivoApiOperation<"vars.getAll", Fields<>, Reply<From::List<"data", GameVariable>>>;
    using GetAllCallback = GetAllRow::Callback;

    enum class Type { Int, Float };
    struct VariableInfo {
        const char* key;
        Type type;
    };
    static constexpr std::size_t COUNT = 0
#define CORVEL_GV_COUNT(key, type) +1
        CORVEL_GAME_VARIABLES(CORVEL_GV_COUNT)
#undef CORVEL_GV_COUNT
        ;
    static const std::array<VariableInfo, COUNT>& Table();

    bool GetAll(GetAllCallback callback);

#define CORVEL_GV_GETTER(key, type) \
    type key() const { return std::get<type>(_values[static_cast<std::size_t>(Index::key)]); }
    CORVEL_GAME_VARIABLES(CORVEL_GV_GETTER)
#undef CORVEL_GV_GETTER

private:
    friend class BrivoApi;
    struct Private {};

public:
    explicit BrivoApiModuleVars(Private);

private:
    enum class Index : std::size_t {
#define CORVEL_GV_ENUM(key, type) key,
        CORVEL_GAME_VARIABLES(CORVEL_GV_ENUM)
#undef CORVEL_GV_ENUM
    };

    void OnGetAllReply(const std::string& code, const BrivoObjectPtr& data, const GetAllCallback& callback);
    void Store(const GameVariable& variable);

    std::array<std::variant<Int, Float>, COUNT> _values;
};

}  // namespace Corvel::Brivo
