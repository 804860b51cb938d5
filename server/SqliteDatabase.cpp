/*
 * Wraps one SQLite connection so that a failed open, prepare, bind, step or Execute becomes a
 * StoreError. A SqliteStatement borrows the database it was made from: it compiles on
 * construction, takes bindings, is stepped row by row and is finalized on destruction, so it must
 * go before the database does. A SqliteTransaction brackets work on the same connection and undoes
 * it unless Commit succeeded. SQLite keeps its error text on the connection, which is why Fail has
 * to run right after the call that failed.
 */
#include "server/SqliteDatabase.h"

#include <sqlite3.h>

namespace Corvel::Server {

namespace {
constexpr int BUSY_TIMEOUT_MS = 5000;
}  // namespace

// ---------------------------------------------------------------- database

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file) : file_(file) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(file.string().c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and that handle holds the
        // message and must be closed. The destructor does not run when the constructor throws, so
        // it is closed here.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("store " + file.string() + ": cannot open: " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(db_); }

void SqliteDatabase::Fail(std::string_view doing) const {
    throw StoreError("store " + file_.string() + ": " + std::string(doing) + ": " + sqlite3_errmsg(db_));
}

void SqliteDatabase::Execute(std::string_view sql) {
    char* error = nullptr;
    // sqlite3_exec wants zero-terminated text, which a string_view does not promise, hence the
    // copy.
    if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw StoreError("store " + file_.string() + ": " + message);
    }
}

std::optional<std::string> SqliteDatabase::QueryText(std::string_view sql) {
    SqliteStatement statement(*this, sql);
    // No row and a NULL in the first column give the same nullopt; an empty text comes back as an
    // empty string.
    if (!statement.Step() || statement.IsNull(0)) return std::nullopt;
    return statement.Text(0);
}

std::int64_t SqliteDatabase::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

// ---------------------------------------------------------------- statement

SqliteStatement::SqliteStatement(SqliteDatabase& database, std::string_view sql) : database_(database) {
    // The length is passed, so `sql` needs no terminating zero. The null tail pointer means that
    // text after the first statement is not reported.
    if (sqlite3_prepare_v2(database.Handle(), sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
        SQLITE_OK) {
        database.Fail("cannot prepare a statement");
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) database_.Fail("cannot bind a value");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
    if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK) database_.Fail("cannot bind a value");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's text may go
    // away before Step.
    if (sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        database_.Fail("cannot bind a text");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::span<const std::uint8_t> blob) {
    // A zero-length blob is still a blob, not NULL.
    static const std::uint8_t empty = 0;
    const void* data = blob.empty() ? &empty : blob.data();
    if (sqlite3_bind_blob64(statement_, index, data, blob.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        database_.Fail("cannot bind a blob");
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) database_.Fail("cannot bind a null");
    return *this;
}

bool SqliteStatement::Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    database_.Fail("statement failed");
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

void SqliteStatement::Reset() {
    // sqlite3_reset keeps the bound values, so they are cleared separately. Its result repeats the
    // error of the last step, which Step has already thrown.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

double SqliteStatement::Double(int column) const { return sqlite3_column_double(statement_, column); }

std::string SqliteStatement::Text(int column) const {
    // The text is fetched before its size, because fetching may convert the column and change the
    // byte count. Taking the size from SQLite keeps zero bytes inside the text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

std::vector<std::uint8_t> SqliteStatement::Blob(int column) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
    // SQLite gives a null pointer for a zero-length blob as well as for NULL; both become an empty
    // vector here, and IsNull tells them apart.
    return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
}

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

// ---------------------------------------------------------------- transaction

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database) {
    // IMMEDIATE takes the write lock now, so waiting for another writer (up to BUSY_TIMEOUT_MS)
    // happens here and not halfway through the changes.
    database_.Execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    // The result is ignored, as a destructor must not throw. When COMMIT itself throws, done_ is
    // still false and this rollback runs.
    if (!done_) sqlite3_exec(database_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::Commit() {
    database_.Execute("COMMIT");
    done_ = true;
}

}  // namespace Corvel::Server
