#pragma once

#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Small owners of SQLCipher connections and statements. Every value reaches SQL through
// parameter binding; statement texts are constants of the engine.

namespace database {

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Opens an existing file (never creates one) or, with `create`, a new one. The password
// keys the connection; an empty optional leaves it unencrypted. Null when it cannot open.
Connection open_connection(const std::filesystem::path& file, bool create,
                           const std::optional<std::string>& password);

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool valid() const { return stmt_ != nullptr; }
    // Resets the statement and clears its bindings for the next use.
    Statement& reset();
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t number);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Runs to the end; true when it finished without error.
    bool run();

    std::int64_t column_int(int column) const;
    std::string column_text(int column) const;
    // The text of a column, valid until the next step or reset.
    std::string_view column_view(int column) const;
    // The column's text when it holds text; nullopt for any other kind of value.
    std::optional<std::string_view> column_key(int column) const;
    int column_type(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs a constant statement without parameters.
bool execute(sqlite3* db, const char* sql);

// A transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool begun() const { return begun_; }
    bool commit();

private:
    sqlite3* db_;
    bool begun_;
    bool done_ = false;
};

} // namespace database
