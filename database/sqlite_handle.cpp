#include "database/sqlite_handle.h"

#include <utility>

namespace database {
namespace {

// Pages of 4 KiB, keyed the same way on every open of the file.
bool configure_cipher(sqlite3* db, const std::optional<std::string>& password) {
    if (!password || password->empty())
        return true;
    if (sqlite3_key(db, password->data(), static_cast<int>(password->size())) != SQLITE_OK)
        return false;
    return execute(db, "PRAGMA cipher_page_size = 4096");
}

// The programs use their databases from one thread only: SQLite need not lock its connections,
// its page cache or its allocator, nor count its memory. Set once, before the library starts.
void configure_library_once() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_SINGLETHREAD);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

} // namespace

Connection open_connection(const std::filesystem::path& file, bool create,
                           const std::optional<std::string>& password) {
    configure_library_once();
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK || !configure_cipher(db.get(), password))
        return nullptr;
    sqlite3_extended_result_codes(db.get(), 1);
    // The program is the file's only user: it keeps its lock rather than taking it for every
    // read. Set before the first access, so that WAL needs no shared memory either.
    if (!execute(db.get(), "PRAGMA locking_mode = EXCLUSIVE"))
        return nullptr;
    return db;
}

Statement::Statement(sqlite3* db, std::string_view sql) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement& Statement::reset() {
    if (stmt_ != nullptr) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
    sqlite3_bind_int64(stmt_, index, number);
    return *this;
}

int Statement::step() {
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

bool Statement::run() {
    int rc;
    while ((rc = step()) == SQLITE_ROW) {
    }
    const bool ok = rc == SQLITE_DONE;
    sqlite3_reset(stmt_);
    return ok;
}

std::int64_t Statement::column_int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::column_text(int column) const {
    return std::string(column_view(column));
}

std::string_view Statement::column_view(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string_view(text,
                                   static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string_view();
}

std::optional<std::string_view> Statement::column_key(int column) const {
    if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT)
        return std::nullopt;
    return column_view(column);
}

int Statement::column_type(int column) const {
    return sqlite3_column_type(stmt_, column);
}

bool execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Transaction::Transaction(sqlite3* db) : db_(db), begun_(execute(db, "BEGIN IMMEDIATE")) {}

Transaction::~Transaction() {
    if (begun_ && !done_)
        execute(db_, "ROLLBACK");
}

bool Transaction::commit() {
    done_ = execute(db_, "COMMIT");
    return done_;
}

} // namespace database
