/*
 * Sends the badge request, passing the module only as a weak reference.
 */
#include "backend/api/BrivoApiModuleBadge.h"

#include <utility>

namespace Corvel::Brivo {

bool BrivoApiModuleBadge::Get(GetCallback callback) {
    return GetRow::Send(weak_from_this(), std::move(callback));
}

}  // namespace Corvel::Brivo
