#pragma once
// The tests reach the server's SocialHandlers under the test peers' names.

#include "server/SocialHandlers.h"

namespace Corvel::Peers {
using namespace Corvel::Server;
}  // namespace Corvel::Peers
