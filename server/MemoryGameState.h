#pragma once
// A game state in memory: the rows committed so far, merged by key as the store merges them
// (a later row for the same key replaces the earlier one in its place). A test can make a core
// fail its next commits to see a refused request undone.

#include "server/GameState.h"

#include <mutex>

namespace Corvel::Server {

class MemoryGameState : public GameState {
public:
    StateRows Load() override;
    void Commit(const StateRows& changes) override;

    // The next `count` commits throw instead of keeping anything.
    void FailCommits(int count);
    int Commits() const;

private:
    mutable std::mutex mutex_;
    StateRows rows_;
    int failing_ = 0;
    int commits_ = 0;
};

}  // namespace Corvel::Server
