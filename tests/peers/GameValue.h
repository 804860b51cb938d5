#pragma once
// The tests reach the server's GameValue under the test peers' names.

#include "server/GameValue.h"

namespace Corvel::Peers {
using namespace Corvel::Server;
}  // namespace Corvel::Peers
