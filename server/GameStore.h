#pragma once
// The local server's store: one SQLite file in write-ahead-log mode, its schema built by numbered
// migrations (the file's user_version is the last one applied). Each call that writes is one
// transaction, committed with a full sync before it returns, so a write that was answered
// survives a crash of the program or of the machine.
//
// A file that is not a store of ours, is damaged, or was made by a newer schema is refused with
// a StoreError that says so; nothing in it is changed.
//
// Threads: every member is safe from any thread (calls are serialised).

#include "server/GameState.h"
#include "server/SqliteDatabase.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace Corvel::Server {

class GameStore : public GameState {
public:
    // The number of migrations this build knows.
    static int SchemaVersion();

    // Opens or creates the file and brings its schema up to date; throws StoreError.
    explicit GameStore(const std::filesystem::path& file);

    // Everything but the logs.
    StateRows Load() override;
    // One request's changes, all or none; throws StoreError (and then nothing was written).
    void Commit(const StateRows& changes) override;

    // One upload of log records: each text is a row.
    void AppendLogs(const std::vector<std::string>& bodies, std::int64_t receivedAt);
    std::vector<StoredLog> Logs(std::size_t limit = 1000);
    std::size_t LogCount();

    const std::filesystem::path& File() const { return db_.File(); }

private:
    void Migrate();
    void ApplyLocked(const StateRows& changes);

    std::mutex mutex_;
    SqliteDatabase db_;
};

}  // namespace Corvel::Server
