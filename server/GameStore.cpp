/*
 * Keeps the game server's rows in SQLite tables and hands them back as StateRows. The constructor
 * checks the file, sets the connection up and then migrates the schema, in that order, so a
 * damaged file is refused before it is written to. Load reads the state tables at start; Commit
 * writes a set of changes over them as upserts, which keep a row's rowid and so the order in which
 * Load returns it. Uploaded logs take their own path and are not part of the state. Calls that
 * read or write after construction hold mutex_ from start to end, and ApplyLocked relies on Commit
 * for both the lock and the transaction.
 */
#include "server/GameStore.h"

#include <sqlite3.h>

#include <array>

namespace Corvel::Server {

namespace {

using Lock = std::lock_guard<std::mutex>;

// Migration N brings the schema from version N-1 to N. Append only; never change one that shipped.
const std::array<const char*, 2> MIGRATIONS = {
    R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    uid TEXT NOT NULL UNIQUE,
    password_salt BLOB NOT NULL,
    password_hash BLOB NOT NULL,
    name TEXT NOT NULL DEFAULT ''
);
CREATE TABLE attributes (
    user_id INTEGER NOT NULL REFERENCES accounts(id),
    key TEXT NOT NULL,
    value BLOB NOT NULL,
    PRIMARY KEY (user_id, key)
);
CREATE TABLE game_variables (
    key TEXT PRIMARY KEY,
    value BLOB NOT NULL
);
CREATE TABLE leaderboard_scores (
    board TEXT NOT NULL,
    user_id INTEGER NOT NULL REFERENCES accounts(id),
    score REAL NOT NULL,
    info TEXT NOT NULL DEFAULT '',
    custom_info TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (board, user_id)
);
CREATE TABLE championship_rounds (
    round INTEGER NOT NULL,
    user_id INTEGER NOT NULL REFERENCES accounts(id),
    points INTEGER NOT NULL,
    finished_place INTEGER,
    PRIMARY KEY (round, user_id)
);
CREATE TABLE social_logins (
    provider TEXT NOT NULL,
    login TEXT NOT NULL,
    token_salt BLOB,
    token_hash BLOB,
    user_id INTEGER NOT NULL REFERENCES accounts(id),
    PRIMARY KEY (provider, login)
);
CREATE TABLE clans (
    id INTEGER PRIMARY KEY,
    record BLOB NOT NULL
);
CREATE TABLE uploaded_logs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    received_at INTEGER NOT NULL,
    body TEXT NOT NULL
);
)sql",
    R"sql(
CREATE TABLE server_settings (
    key TEXT PRIMARY KEY,
    value BLOB NOT NULL
);
)sql",
};

}  // namespace

// Taken from the length of the list, so appending a script raises the version as well; with two
// scripts it is 2.
int GameStore::SchemaVersion() { return static_cast<int>(MIGRATIONS.size()); }

// Takes no lock, as no other thread can have the object yet. A throw from the body still destroys
// db_, which is already built.
GameStore::GameStore(const std::filesystem::path& file) : db_(file) {
    // The first read of the header: a file that is no database, or a damaged one, fails here,
    // before anything is written to it.
    std::string check;
    // A sound file answers with the single text "ok". Damage shows up in two ways: as another text
    // in the answer, or as an exception when SQLite cannot read the file at all. Both end in
    // check, and no answer counts as damage.
    try {
        check = db_.QueryText("PRAGMA quick_check").value_or("");
    } catch (const StoreError& e) {
        // SQLite's own words for the failure, such as "file is not a database", go into the
        // message thrown below.
        check = sqlite3_errmsg(db_.Handle());
    }
    if (check != "ok") throw StoreError("store " + file.string() + ": damaged or not a store: " + check);
    if (db_.QueryText("PRAGMA journal_mode=WAL").value_or("") != "wal") {
        throw StoreError("store " + file.string() + ": cannot use a write-ahead log");
    }
    // In write-ahead-log mode FULL syncs the log at each commit; NORMAL would leave that to
    // checkpoints, and a power cut could lose commits already answered. This setting and the next
    // belong to the connection, not the file, so they are set at each open.
    db_.Execute("PRAGMA synchronous=FULL");
    db_.Execute("PRAGMA foreign_keys=ON");
    Migrate();
}

// Brings the file from its recorded version to SchemaVersion(), one script at a time. A new file
// has user_version 0 and runs scripts 1 and 2; a file at version 1 runs script 2 alone; an
// up-to-date one skips the loop.
void GameStore::Migrate() {
    const int version = std::stoi(db_.QueryText("PRAGMA user_version").value_or("0"));
    // Without this check the loop would simply not run, and the program would go on to use tables
    // whose layout it does not know.
    if (version > SchemaVersion()) {
        throw StoreError("store " + db_.File().string() + ": schema version " + std::to_string(version) +
                         " is newer than this program's " + std::to_string(SchemaVersion()));
    }
    for (int next = version + 1; next <= SchemaVersion(); ++next) {
        // The script and the new version number go in together. If a step fails, the file stays at
        // the last version completed, and the next open resumes from there.
        SqliteTransaction transaction(db_);
        // Versions count from 1 and the array from 0: version 2 is the script at index 1.
        db_.Execute(MIGRATIONS[static_cast<std::size_t>(next - 1)]);
        // A pragma takes no bound parameter; the number is our own.
        db_.Execute("PRAGMA user_version=" + std::to_string(next));
        transaction.Commit();
    }
}

// Holds the lock over all the SELECTs, so no Commit falls between two tables and the rows belong
// to one state.
StateRows GameStore::Load() {
    Lock lock(mutex_);
    StateRows rows;
    {
        // Here id is the rowid itself (INTEGER PRIMARY KEY), so the order is by id and not by
        // first writing; the same goes for clans.
        SqliteStatement s(db_, "SELECT id, uid, password_salt, password_hash, name FROM accounts ORDER BY id");
        while (s.Step()) rows.accounts.push_back({s.Int(0), s.Text(1), {s.Blob(2), s.Blob(3)}, s.Text(4)});
    }
    {
        // rowid: the order of first setting (an update keeps the row).
        SqliteStatement s(db_, "SELECT user_id, key, value FROM attributes ORDER BY rowid");
        while (s.Step()) rows.attributes.push_back({s.Int(0), s.Text(1), s.Blob(2)});
    }
    {
        SqliteStatement s(db_, "SELECT key, value FROM game_variables ORDER BY rowid");
        while (s.Step()) rows.variables.push_back({s.Text(0), s.Blob(1)});
    }
    {
        SqliteStatement s(db_, "SELECT board, user_id, score, info, custom_info FROM leaderboard_scores ORDER BY rowid");
        while (s.Step()) rows.scores.push_back({s.Text(0), s.Int(1), s.Double(2), s.Text(3), s.Text(4)});
    }
    {
        SqliteStatement s(db_, "SELECT round, user_id, points, finished_place FROM championship_rounds ORDER BY rowid");
        while (s.Step()) {
            StoredChampionshipEntry e{s.Int(0), s.Int(1), s.Int(2), std::nullopt};
            // SQLite reads a NULL as the integer 0, so without this test an unfinished round would
            // look like place 0.
            if (!s.IsNull(3)) e.finishedPlace = s.Int(3);
            rows.championship.push_back(e);
        }
    }
    {
        SqliteStatement s(db_, "SELECT provider, login, token_salt, token_hash, user_id FROM social_logins ORDER BY rowid");
        while (s.Step()) rows.socialLogins.push_back({s.Text(0), s.Text(1), {s.Blob(2), s.Blob(3)}, s.Int(4)});
    }
    {
        SqliteStatement s(db_, "SELECT id, record FROM clans ORDER BY id");
        while (s.Step()) rows.clans.push_back({s.Int(0), s.Blob(1)});
    }
    {
        SqliteStatement s(db_, "SELECT key, value FROM server_settings ORDER BY rowid");
        while (s.Step()) rows.settings.push_back({s.Text(0), s.Blob(1)});
    }
    return rows;
}

void GameStore::Commit(const StateRows& changes) {
    if (changes.Empty()) return;
    Lock lock(mutex_);
    // Declared after the lock, so it ends before the lock is released. When ApplyLocked throws,
    // Commit is not reached and the rows written so far are undone.
    SqliteTransaction transaction(db_);
    ApplyLocked(changes);
    transaction.Commit();
}

// Needs mutex_ held and a transaction open; taking the lock again here would be wrong, as
// std::mutex is not recursive. Accounts go first because attributes, scores, championship rows and
// social logins refer to them, and the foreign key is checked as each row is inserted.
void GameStore::ApplyLocked(const StateRows& changes) {
    if (!changes.accounts.empty()) {
        // An upsert rather than INSERT OR REPLACE, which deletes the old row first and would break
        // the references to the account. The conflict clause covers id alone: a uid that belongs
        // to another id still fails and undoes the request.
        SqliteStatement s(db_,
                          "INSERT INTO accounts (id, uid, password_salt, password_hash, name) VALUES (?, ?, ?, ?, ?) "
                          "ON CONFLICT(id) DO UPDATE SET uid = excluded.uid, password_salt = excluded.password_salt, "
                          "password_hash = excluded.password_hash, name = excluded.name");
        for (const auto& a : changes.accounts) {
            s.Bind(1, a.id).Bind(2, a.uid).Bind(3, a.password.salt).Bind(4, a.password.digest).Bind(5, a.name).Run();
            // SQLite refuses new bindings on a statement that has run and not been reset.
            s.Reset();
        }
    }
    if (!changes.attributes.empty()) {
        SqliteStatement s(db_, "INSERT INTO attributes (user_id, key, value) VALUES (?, ?, ?) "
                               "ON CONFLICT(user_id, key) DO UPDATE SET value = excluded.value");
        for (const auto& a : changes.attributes) {
            s.Bind(1, a.userId).Bind(2, a.key).Bind(3, a.value).Run();
            s.Reset();
        }
    }
    // Must precede the inserts, or it would delete the new list too. With the flag set and no
    // variables given, the table ends up empty.
    if (changes.clearVariables) db_.Execute("DELETE FROM game_variables");
    if (!changes.variables.empty()) {
        SqliteStatement s(db_, "INSERT INTO game_variables (key, value) VALUES (?, ?) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        for (const auto& v : changes.variables) {
            s.Bind(1, v.key).Bind(2, v.value).Run();
            s.Reset();
        }
    }
    if (!changes.scores.empty()) {
        SqliteStatement s(db_, "INSERT INTO leaderboard_scores (board, user_id, score, info, custom_info) "
                               "VALUES (?, ?, ?, ?, ?) ON CONFLICT(board, user_id) DO UPDATE SET "
                               "score = excluded.score, info = excluded.info, custom_info = excluded.custom_info");
        for (const auto& r : changes.scores) {
            s.Bind(1, r.board).Bind(2, r.userId).Bind(3, r.score).Bind(4, r.info).Bind(5, r.customInfo).Run();
            s.Reset();
        }
    }
    if (!changes.championship.empty()) {
        SqliteStatement s(db_, "INSERT INTO championship_rounds (round, user_id, points, finished_place) "
                               "VALUES (?, ?, ?, ?) ON CONFLICT(round, user_id) DO UPDATE SET "
                               "points = excluded.points, finished_place = excluded.finished_place");
        for (const auto& e : changes.championship) {
            s.Bind(1, e.round).Bind(2, e.userId).Bind(3, e.points);
            if (e.finishedPlace) {
                s.Bind(4, *e.finishedPlace);
            } else {
                // SQLite's own reset keeps old bindings, so the NULL is bound explicitly;
                // otherwise a row without a place could take the place of the row before it.
                s.BindNull(4);
            }
            s.Run();
            s.Reset();
        }
    }
    if (!changes.socialLogins.empty()) {
        SqliteStatement s(db_, "INSERT INTO social_logins (provider, login, token_salt, token_hash, user_id) "
                               "VALUES (?, ?, ?, ?, ?) ON CONFLICT(provider, login) DO UPDATE SET "
                               "token_salt = excluded.token_salt, token_hash = excluded.token_hash, "
                               "user_id = excluded.user_id");
        for (const auto& l : changes.socialLogins) {
            s.Bind(1, l.provider).Bind(2, l.login).Bind(3, l.token.salt).Bind(4, l.token.digest).Bind(5, l.userId).Run();
            s.Reset();
        }
    }
    if (!changes.clans.empty()) {
        SqliteStatement s(db_, "INSERT INTO clans (id, record) VALUES (?, ?) "
                               "ON CONFLICT(id) DO UPDATE SET record = excluded.record");
        for (const auto& c : changes.clans) {
            s.Bind(1, c.id).Bind(2, c.record).Run();
            s.Reset();
        }
    }
    if (!changes.settings.empty()) {
        SqliteStatement s(db_, "INSERT INTO server_settings (key, value) VALUES (?, ?) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        for (const auto& setting : changes.settings) {
            s.Bind(1, setting.key).Bind(2, setting.value).Run();
            s.Reset();
        }
    }
    // Runs after the clan upserts, so an id in both lists ends up removed. An id with no row
    // deletes nothing and is no error.
    if (!changes.removedClans.empty()) {
        SqliteStatement s(db_, "DELETE FROM clans WHERE id = ?");
        for (std::int64_t id : changes.removedClans) {
            s.Bind(1, id).Run();
            s.Reset();
        }
    }
}

// Stamps the whole upload with one time and writes it in one transaction, so it is kept whole or
// not at all. AUTOINCREMENT gives rising ids that are not reused, which lets Logs sort by id to
// get arrival order.
void GameStore::AppendLogs(const std::vector<std::string>& bodies, std::int64_t receivedAt) {
    if (bodies.empty()) return;
    Lock lock(mutex_);
    SqliteTransaction transaction(db_);
    SqliteStatement s(db_, "INSERT INTO uploaded_logs (received_at, body) VALUES (?, ?)");
    for (const auto& body : bodies) {
        s.Bind(1, receivedAt).Bind(2, body).Run();
        s.Reset();
    }
    transaction.Commit();
}

// Returns the oldest records first, so a limit below the count leaves out the newest ones; 0
// returns none.
std::vector<StoredLog> GameStore::Logs(std::size_t limit) {
    Lock lock(mutex_);
    std::vector<StoredLog> out;
    SqliteStatement s(db_, "SELECT id, received_at, body FROM uploaded_logs ORDER BY id LIMIT ?");
    // A size above the signed 64-bit range turns negative here, and SQLite takes a negative LIMIT
    // as no limit.
    s.Bind(1, static_cast<std::int64_t>(limit));
    while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Text(2)});
    return out;
}

std::size_t GameStore::LogCount() {
    Lock lock(mutex_);
    SqliteStatement s(db_, "SELECT COUNT(*) FROM uploaded_logs");
    return s.Step() ? static_cast<std::size_t>(s.Int(0)) : 0;
}

}  // namespace Corvel::Server
