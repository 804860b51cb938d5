#pragma once
// The tests reach the server's GameServerCore under the test peers' names.

#include "server/GameServerCore.h"

namespace Corvel::Peers {
using namespace Corvel::Server;
}  // namespace Corvel::Peers
