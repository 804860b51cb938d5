#pragma once
// BrivoApiModuleBadge: the player's badges.
//
// Get returns true when the request was handed to the request layer and false when no request
// could be made (then the callback is never called). Main thread only.

#include "backend/api/BrivoApiOperation.h"
#include "backend/api/UserBadge.h"

#include <memory>

namespace Corvel::Brivo {

class BrivoApiModuleBadge : public std::enable_shared_from_this<BrivoApiModuleBadge> {
public:
    using GetRow = BrivoApiOperation<"badge.get", Fields<>, Reply<From::List<"list", UserBadge>>>;
    using GetCallback = GetRow::Callback;

    bool Get(GetCallback callback);

private:
    friend class BrivoApi;
    struct Private {};

public:
    explicit BrivoApiModuleBadge(Private) {}
};

}  // namespace Corvel::Brivo
