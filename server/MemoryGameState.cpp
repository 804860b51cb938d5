/*
 * Merges each set of changes into rows held in memory, so a Load after a Commit sees the combined
 * result. One mutex guards the rows and both counters. Commit looks at the failure counter before
 * it touches anything, so a refused commit leaves the rows as they were.
 */
#include "server/MemoryGameState.h"

#include <algorithm>
#include <stdexcept>

namespace Corvel::Server {

namespace {

// Replaces the row with the same key in its place, or appends it.
template <class Row, class Same>
void Merge(std::vector<Row>& rows, const std::vector<Row>& changes, Same same) {
    // A row appended here is found again by a later change with the same key, so the last of two
    // such changes wins.
    for (const Row& change : changes) {
        auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return same(row, change); });
        if (it == rows.end()) {
            rows.push_back(change);
        } else {
            *it = change;
        }
    }
}

}  // namespace

StateRows MemoryGameState::Load() {
    std::lock_guard lock(mutex_);
    return rows_;
}

void MemoryGameState::Commit(const StateRows& changes) {
    std::lock_guard lock(mutex_);
    // After FailCommits(2) two commits throw and the third is kept; commits_ counts just the
    // accepted ones.
    if (failing_ > 0) {
        --failing_;
        throw std::runtime_error("memory state: commit refused on purpose");
    }
    ++commits_;
    Merge(rows_.accounts, changes.accounts, [](const auto& a, const auto& b) { return a.id == b.id; });
    Merge(rows_.attributes, changes.attributes,
          [](const auto& a, const auto& b) { return a.userId == b.userId && a.key == b.key; });
    // Cleared before the merge, so variables that come with the same changes survive.
    if (changes.clearVariables) rows_.variables.clear();
    Merge(rows_.variables, changes.variables, [](const auto& a, const auto& b) { return a.key == b.key; });
    Merge(rows_.scores, changes.scores,
          [](const auto& a, const auto& b) { return a.board == b.board && a.userId == b.userId; });
    Merge(rows_.championship, changes.championship,
          [](const auto& a, const auto& b) { return a.round == b.round && a.userId == b.userId; });
    Merge(rows_.socialLogins, changes.socialLogins,
          [](const auto& a, const auto& b) { return a.provider == b.provider && a.login == b.login; });
    Merge(rows_.settings, changes.settings, [](const auto& a, const auto& b) { return a.key == b.key; });
    Merge(rows_.clans, changes.clans, [](const auto& a, const auto& b) { return a.id == b.id; });
    // Runs after the merge, so a clan both changed and removed in one commit ends up removed.
    std::erase_if(rows_.clans, [&](const StoredClan& clan) {
        return std::find(changes.removedClans.begin(), changes.removedClans.end(), clan.id) != changes.removedClans.end();
    });
}

void MemoryGameState::FailCommits(int count) {
    std::lock_guard lock(mutex_);
    // Replaces what was left of an earlier count; 0 lets commits through again.
    failing_ = count;
}

int MemoryGameState::Commits() const {
    std::lock_guard lock(mutex_);
    return commits_;
}

}  // namespace Corvel::Server
