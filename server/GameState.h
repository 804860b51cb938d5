#pragma once
// Where the game server core keeps what outlives a request. The core works on its own copy in
// memory; a state gives it the rows there are when it starts and takes the changes of each
// request as one commit. Two forms: MemoryGameState (the tests': rows in memory, so a core can be
// restarted on them) and GameStore (the program's: SQLite on disk).
//
// Threads: the core calls one member at a time.

#include "server/StateRows.h"

namespace Corvel::Server {

class GameState {
public:
    virtual ~GameState() = default;
    // Everything there is (throws when it cannot be read).
    virtual StateRows Load() = 0;
    // The changes of one request, all or none; throws when they could not be kept.
    virtual void Commit(const StateRows& changes) = 0;
};

}  // namespace Corvel::Server
