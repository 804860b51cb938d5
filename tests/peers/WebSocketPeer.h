#pragma once
// The tests reach the server's WebSocketPeer under the test peers' names.

#include "server/WebSocketPeer.h"

namespace Corvel::Peers {
using namespace Corvel::Server;
}  // namespace Corvel::Peers
