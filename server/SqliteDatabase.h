#pragma once
// A thin owner of one SQLite connection: prepared statements with bound parameters only (no
// text of a request ever becomes SQL), transactions as scopes, and every failure as a StoreError
// that names the file and SQLite's own message.
//
// Threads: one connection, used by one thread at a time (the owner serialises).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Corvel::Server {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteDatabase;

// One prepared statement. Bind by 1-based index; Step() until it returns false.
class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase& database, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, double value);
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& Bind(int index, std::span<const std::uint8_t> blob);
    SqliteStatement& BindNull(int index);
    // True while a row is there to read.
    bool Step();
    // Runs to the end, for statements without rows.
    void Run();
    void Reset();

    std::int64_t Int(int column) const;
    double Double(int column) const;
    std::string Text(int column) const;
    std::vector<std::uint8_t> Blob(int column) const;
    bool IsNull(int column) const;

private:
    SqliteDatabase& database_;
    sqlite3_stmt* statement_ = nullptr;
};

class SqliteDatabase {
public:
    // Opens (creating when absent) the file; throws StoreError when it cannot be opened.
    explicit SqliteDatabase(const std::filesystem::path& file);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs SQL without parameters (schema, pragmas); throws StoreError.
    void Execute(std::string_view sql);
    // The first column of the first row of a query without parameters, as text.
    std::optional<std::string> QueryText(std::string_view sql);
    std::int64_t LastInsertId() const;

    const std::filesystem::path& File() const { return file_; }
    sqlite3* Handle() const { return db_; }
    // Throws a StoreError with the file, what was being done and SQLite's message.
    [[noreturn]] void Fail(std::string_view doing) const;

private:
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE on construction, ROLLBACK on destruction unless Commit() ran.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& database);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void Commit();

private:
    SqliteDatabase& database_;
    bool done_ = false;
};

}  // namespace Corvel::Server
