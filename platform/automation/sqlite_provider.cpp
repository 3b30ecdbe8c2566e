/*
 * Serves SQLite databases through the Provider interface. open_sqlite_provider accepts only
 * connection strings that name the SQLite ODBC driver, opens and optionally keys the file, checks
 * that it can be read, and hands a shared connection to SqliteProvider. run sends a lone plain
 * SELECT down a keyed path that fetches each row's rowid in front and attaches a TableWriter
 * sharing the same connection, so the rows can be changed. Any other text runs statement by
 * statement into a read-only row set. Nested transactions map onto BEGIN and numbered savepoints,
 * counted in level_.
 */
#include "platform/automation/sqlite_provider.h"

#include "platform/automation/error.h"
#include "platform/automation/object.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace automation {
namespace {

// sqlite3_close_v2 lets the handle go once its last open statement is finalised, so the order of
// release between statements and connection does not matter.
struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::shared_ptr<sqlite3>;

struct StatementFinaliser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinaliser>;

// Reads the message of the latest failure on `db`, so it must follow the failing call before
// anything else runs on that connection.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw Error(what + ": " + sqlite3_errmsg(db));
}

// Prepares the first statement of `sql`; `tail` receives where the next one starts.
Statement prepare(sqlite3* db, const char* sql, const char** tail = nullptr) {
    sqlite3_stmt* raw = nullptr;
    // On failure sqlite3_prepare_v2 may still leave a statement in `raw`, so it is finalised
    // before throwing. Text holding only blanks or a comment succeeds with a null statement, which
    // run skips.
    if (sqlite3_prepare_v2(db, sql, -1, &raw, tail) != SQLITE_OK) {
        sqlite3_finalize(raw);
        fail(db, "The statement cannot be run");
    }
    return Statement(raw);
}

Statement prepare(sqlite3* db, const std::string& sql) {
    return prepare(db, sql.c_str());
}

// sqlite3_exec runs every statement in the text, which lets rollback_transaction send two in one
// call. The message it allocates must be returned through sqlite3_free.
void run_constant(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message != nullptr ? message : "unknown failure";
        sqlite3_free(message);
        throw Error(text);
    }
}

// Doubles each embedded quote, so `my"t` becomes `"my""t"` and a name can never end the quoted
// identifier early.
std::string quoted_identifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += c;
    }
    return out + "\"";
}

std::string upper(const char* text) {
    std::string out = text != nullptr ? text : "";
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// The ADO type of a column from its declared type, as SQLite derives column affinity.
int declared_field_type(const char* declared, int first_value_type) {
    const std::string d = upper(declared);
    const auto has = [&](const char* part) { return d.find(part) != std::string::npos; };
    // With no declared type, as for an expression column, the storage class of the first row's
    // value decides. With no rows (SQLITE_NULL) the column is text.
    if (d.empty()) {
        switch (first_value_type) {
        case SQLITE_INTEGER:
            return kFieldInteger;
        case SQLITE_FLOAT:
            return kFieldDouble;
        case SQLITE_BLOB:
            return kFieldLongVarBinary;
        default:
            return kFieldVarWChar;
        }
    }
    // The checks run in this order and the first match wins: "FLOATING POINT" holds INT and
    // becomes an integer, while "DATETIME" reaches the date case because none of the earlier parts
    // occur in it.
    if (has("INT"))
        return kFieldInteger;
    if (has("CHAR") || has("CLOB") || has("TEXT"))
        return kFieldVarWChar;
    if (has("BLOB"))
        return kFieldLongVarBinary;
    if (has("SINGLE"))
        return kFieldSingle;
    if (has("REAL") || has("FLOA") || has("DOUB"))
        return kFieldDouble;
    if (has("DATE") || has("TIME"))
        return kFieldDate;
    if (has("BOOL") || has("BIT"))
        return kFieldBoolean;
    // Anything unmatched, such as DECIMAL(10,2) or NUMERIC, is read as a double.
    return kFieldDouble;
}

Variant column_value(sqlite3_stmt* s, int i, int field_type) {
    // The storage class of this one cell chooses the value; the column's field type only refines
    // it. So a column declared INTEGER still yields text for a cell that holds text.
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL:
        return Null{};
    case SQLITE_INTEGER:
        // SQLite has no boolean storage, so an integer in a boolean column becomes true when it is
        // non-zero.
        if (field_type == kFieldBoolean)
            return sqlite3_column_int64(s, i) != 0;
        return static_cast<std::int64_t>(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
        if (field_type == kFieldSingle)
            return static_cast<float>(sqlite3_column_double(s, i));
        return sqlite3_column_double(s, i);
    case SQLITE_BLOB: {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, i));
        return Bytes(data, data + sqlite3_column_bytes(s, i));
    }
    default: {
        std::string text(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                         sqlite3_column_bytes(s, i));
        Date date;
        // Text in a date column becomes a Date only when it parses as ISO 8601; otherwise the text
        // itself is returned.
        if (field_type == kFieldDate && parse_iso_date(text, date))
            return date;
        return text;
    }
    }
}

void bind_value(sqlite3* db, sqlite3_stmt* s, int index, const Variant& v) {
    int rc = SQLITE_OK;
    // Empty and Null both store NULL. Booleans are stored as 1 and 0, and dates as ISO 8601 text
    // that column_value parses back for date columns. SQLITE_TRANSIENT makes SQLite copy the text
    // and bytes, which live only until the end of their case.
    switch (v.kind()) {
    case VariantKind::kEmpty:
    case VariantKind::kNull:
        rc = sqlite3_bind_null(s, index);
        break;
    case VariantKind::kInteger:
        rc = sqlite3_bind_int64(s, index, v.to_integer());
        break;
    case VariantKind::kReal:
    case VariantKind::kSingle:
        rc = sqlite3_bind_double(s, index, v.to_real());
        break;
    case VariantKind::kLogic:
        rc = sqlite3_bind_int(s, index, v.to_logic() ? 1 : 0);
        break;
    case VariantKind::kDate: {
        const std::string text = iso_date_text(v.to_date());
        rc = sqlite3_bind_text(s, index, text.c_str(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
        break;
    }
    case VariantKind::kBytes: {
        const Bytes bytes = v.to_bytes();
        rc = sqlite3_bind_blob(s, index, bytes.data(), static_cast<int>(bytes.size()),
                               SQLITE_TRANSIENT);
        break;
    }
    case VariantKind::kText: {
        const std::string text = v.to_text();
        rc = sqlite3_bind_text(s, index, text.c_str(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
        break;
    }
    case VariantKind::kObject:
        throw Error("An object cannot be stored in a field");
    }
    if (rc != SQLITE_OK)
        fail(db, "The value cannot be bound");
}

// Steps until done and discards any rows, so statements that yield rows and those that do not run
// the same way. Any other end code is a failure.
void step_to_end(sqlite3* db, sqlite3_stmt* s) {
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(db, "The statement failed");
}

// Changes rows of one table, each named by its rowid; every value is a bound parameter.
class TableWriter : public RowWriter {
public:
    // `columns` are the origin names of the keyed select in row order, so a value's index in a row
    // is also its index here.
    TableWriter(Database db, std::string table, std::vector<std::string> columns)
        : db_(std::move(db)), table_(std::move(table)), columns_(std::move(columns)) {}

    std::int64_t insert(const std::vector<Variant>& values) override {
        std::string names, marks;
        std::vector<const Variant*> bound;
        // Only values that were set are written. With columns a, b, c and values {Empty, 5, "x"}
        // the text is INSERT INTO "t" ("b", "c") VALUES (?, ?); with nothing set it is DEFAULT
        // VALUES.
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (values[c].is_empty())
                continue; // never written: the column's default applies
            names += (bound.empty() ? "" : ", ") + quoted_identifier(columns_[c]);
            marks += bound.empty() ? "?" : ", ?";
            bound.push_back(&values[c]);
        }
        const std::string sql = bound.empty()
                                    ? "INSERT INTO " + quoted_identifier(table_) + " DEFAULT VALUES"
                                    : "INSERT INTO " + quoted_identifier(table_) + " (" + names +
                                          ") VALUES (" + marks + ")";
        Statement s = prepare(db_.get(), sql);
        for (std::size_t i = 0; i < bound.size(); ++i)
            bind_value(db_.get(), s.get(), static_cast<int>(i + 1), *bound[i]);
        step_to_end(db_.get(), s.get());
        // The new rowid becomes the row's key for later update and remove calls.
        return sqlite3_last_insert_rowid(db_.get());
    }

    void update(std::int64_t key, const std::vector<int>& columns,
                const std::vector<Variant>& values) override {
        // When nothing changed, no statement is prepared.
        if (columns.empty())
            return;
        std::string sets;
        // `columns` indexes both columns_ and `values`. For {0, 2} the text sets "a" = ? and "c" =
        // ?, binding the values at 1 and 2 and the key at 3.
        for (int c : columns)
            sets += (sets.empty() ? "" : ", ") + quoted_identifier(columns_[c]) + " = ?";
        Statement s = prepare(db_.get(), "UPDATE " + quoted_identifier(table_) + " SET " + sets +
                                             " WHERE _rowid_ = ?");
        int index = 1;
        for (int c : columns)
            bind_value(db_.get(), s.get(), index++, values[c]);
        sqlite3_bind_int64(s.get(), index, key);
        step_to_end(db_.get(), s.get());
    }

    void remove(std::int64_t key) override {
        Statement s =
            prepare(db_.get(), "DELETE FROM " + quoted_identifier(table_) + " WHERE _rowid_ = ?");
        sqlite3_bind_int64(s.get(), 1, key);
        step_to_end(db_.get(), s.get());
    }

private:
    Database db_;
    std::string table_;
    std::vector<std::string> columns_;
};

// True only when the first word is select, in any case, followed by a blank; the shortest accepted
// text is that word plus one blank character. SELECT DISTINCT is refused, because a rowid put in
// front would make every row distinct.
bool starts_with_select(const std::string& sql) {
    std::size_t at = sql.find_first_not_of(" \t\r\n");
    if (at == std::string::npos || sql.size() < at + 7)
        return false;
    if (!same_name(std::string_view(sql).substr(at, 6), "select") ||
        !std::isspace(static_cast<unsigned char>(sql[at + 6])))
        return false;
    const std::size_t next = sql.find_first_not_of(" \t\r\n", at + 6);
    const std::string_view rest = std::string_view(sql).substr(next);
    return !(rest.size() >= 8 && same_name(rest.substr(0, 8), "distinct"));
}

// The same select with the rowid in front, when every column comes from one table.
struct KeyedSelect {
    Statement statement;
    std::string table;
    std::vector<std::string> columns;
};

// Rewrites "SELECT a, b FROM t" as "SELECT _rowid_, a, b FROM t". The result is kept only when it
// prepares, holds no second statement, and every other column comes straight from the table that
// gives the rowid. Any refusal returns nullopt so that run falls back to the read-only path, and a
// statement already kept in `select` is finalised by its destructor.
std::optional<KeyedSelect> keyed_select(sqlite3* db, const std::string& sql) {
    if (!starts_with_select(sql))
        return std::nullopt;
    const std::size_t at = sql.find_first_not_of(" \t\r\n");
    const std::string keyed = sql.substr(0, at + 6) + " _rowid_," + sql.substr(at + 6);
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, keyed.c_str(), -1, &raw, &tail) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return std::nullopt;
    }
    KeyedSelect select{Statement(raw), "", {}};
    // Anything but blanks or semicolons after the first statement means more statements follow,
    // which the keyed path does not run.
    if (tail != nullptr &&
        std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string_view::npos)
        return std::nullopt;
    const int count = sqlite3_column_count(raw);
    const char* key_table = sqlite3_column_table_name(raw, 0);
    if (key_table == nullptr)
        return std::nullopt;
    select.table = key_table;
    // An expression, or a column of another table, has no origin in the key's table, so such a
    // select stays read-only.
    for (int i = 1; i < count; ++i) {
        const char* table = sqlite3_column_table_name(raw, i);
        const char* origin = sqlite3_column_origin_name(raw, i);
        if (table == nullptr || origin == nullptr || select.table != table)
            return std::nullopt;
        select.columns.push_back(origin);
    }
    return select;
}

// Steps once before describing the columns, so that a column with no declared type can take its
// type from the first row; that first step also runs a statement that yields no rows. A
// first_column of 1 skips the rowid and keeps it in keys instead.
RowSet read_rows(sqlite3_stmt* s, int first_column, sqlite3* db) {
    RowSet set;
    const int count = sqlite3_column_count(s);
    int rc = sqlite3_step(s);
    for (int i = first_column; i < count; ++i) {
        const int first_type = rc == SQLITE_ROW ? sqlite3_column_type(s, i) : SQLITE_NULL;
        const int type = declared_field_type(sqlite3_column_decltype(s, i), first_type);
        set.columns.push_back(
            {sqlite3_column_name(s, i), type, type == kFieldVarWChar ? 255L : 8L});
    }
    for (; rc == SQLITE_ROW; rc = sqlite3_step(s)) {
        std::vector<Variant> row;
        row.reserve(count - first_column);
        for (int i = first_column; i < count; ++i)
            row.push_back(column_value(s, i, set.columns[i - first_column].type));
        if (first_column == 1)
            set.keys.push_back(sqlite3_column_int64(s, 0));
        set.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        fail(db, "The statement failed");
    return set;
}

class SqliteProvider : public Provider {
public:
    explicit SqliteProvider(Database db) : db_(std::move(db)) {}

    std::string name() const override { return "MSDASQL"; }
    std::string version() const override { return sqlite3_libversion(); }

    // A lone plain SELECT on one table takes the keyed path and comes back updatable, with no
    // changed records.
    RowSet run(const std::string& sql, std::int64_t& affected) override {
        if (std::optional<KeyedSelect> keyed = keyed_select(db_.get(), sql)) {
            affected = 0;
            RowSet set = read_rows(keyed->statement.get(), 1, db_.get());
            set.writer = std::make_unique<TableWriter>(db_, keyed->table, keyed->columns);
            return set;
        }
        RowSet last;
        affected = 0;
        const char* next = sql.c_str();
        // Runs the statements one after another. A failing one throws, and the statements before
        // it have already run.
        while (next != nullptr && *next != '\0') {
            const char* tail = nullptr;
            Statement s = prepare(db_.get(), next, &tail);
            next = tail;
            if (!s)
                continue; // blanks or a comment
            // The change count is the difference in total changes, so "UPDATE ...; DELETE ..."
            // changing 3 and then 2 records reports 5.
            const int before = sqlite3_total_changes(db_.get());
            RowSet set = read_rows(s.get(), 0, db_.get());
            affected += sqlite3_total_changes(db_.get()) - before;
            // Any statement with result columns replaces the set, even when it yields no rows, so
            // the last such statement wins. Statements without columns leave the set alone.
            if (!set.columns.empty())
                last = std::move(set);
        }
        return last;
    }

    RowSet tables() override {
        Statement s = prepare(db_.get(), "SELECT name, type FROM sqlite_master "
                                         "WHERE type IN ('table', 'view') ORDER BY name");
        std::vector<std::pair<std::string, std::string>> found;
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
            const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
            // Names starting with sqlite_ are SQLite's own tables and are listed as system tables.
            found.emplace_back(name, type == "view"                  ? "VIEW"
                                     : name.rfind("sqlite_", 0) == 0 ? "SYSTEM TABLE"
                                                                     : "TABLE");
        }
        return table_schema(found);
    }

    int begin_transaction() override {
        // The outer level is a real transaction, and deeper ones are savepoints named after the
        // level below them. Three calls send BEGIN, SAVEPOINT level_1 and SAVEPOINT level_2,
        // returning 1, 2 and 3.
        run_constant(db_.get(), level_ == 0 ? "BEGIN" : "SAVEPOINT " + savepoint(level_));
        return ++level_;
    }
    void commit_transaction() override {
        require_transaction();
        // At level 3 this releases level_2. The count drops only after the statement succeeds,
        // because run_constant throws on failure.
        run_constant(db_.get(), level_ == 1 ? "COMMIT" : "RELEASE " + savepoint(level_ - 1));
        --level_;
    }
    void rollback_transaction() override {
        require_transaction();
        const std::string name = savepoint(level_ - 1);
        // At level 2 this sends ROLLBACK TO level_1; RELEASE level_1. ROLLBACK TO leaves the
        // savepoint open, so RELEASE takes it off the stack and keeps the names in step with
        // level_.
        run_constant(db_.get(),
                     level_ == 1 ? "ROLLBACK" : "ROLLBACK TO " + name + "; RELEASE " + name);
        --level_;
    }

    void close() override {
        // The result is ignored so that closing always finishes, and the changes of an open
        // transaction are discarded.
        if (level_ > 0)
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        level_ = 0;
        // Drops only this reference; a TableWriter that still holds the connection keeps it open
        // until the writer goes.
        db_.reset();
    }

private:
    static std::string savepoint(int level) { return "level_" + std::to_string(level); }
    void require_transaction() const {
        if (level_ == 0)
            throw Error("No transaction is active");
    }

    Database db_;
    int level_ = 0;
};

bool names_sqlite_driver(const ConnectionString& parsed) {
    // The driver name may appear in either key, and it is matched in any case as a part of the
    // value.
    for (const char* key : {"Extended Properties", "Driver"}) {
        const std::string value = upper(parsed.value_or_empty(key).c_str());
        if (value.find("SQLITE3 ODBC DRIVER") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<Provider> open_sqlite_provider(const std::string& connection_string) {
    const ConnectionString parsed(connection_string);
    // Returning null lets open_provider try the next provider.
    if (!names_sqlite_driver(parsed))
        return nullptr;
    const std::string file = parsed.value_or_empty("Database");
    if (file.empty())
        throw Error("The connection string names no database file");
    sqlite3* raw = nullptr;
    // SQLITE_OPEN_CREATE turns a missing file into a new, empty database.
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The handle is owned before rc is checked, so it is closed even when opening fails and fail
    // throws.
    Database db(raw, DatabaseCloser());
    if (rc != SQLITE_OK)
        fail(raw, "The database file cannot be opened");
    const std::string password = parsed.value_or_empty("PWD");
    // The key is set before anything is read from the file.
    if (!password.empty() &&
        sqlite3_key(raw, password.data(), static_cast<int>(password.size())) != SQLITE_OK)
        fail(raw, "The database cannot be keyed");
    // Keying alone reads nothing. This query reads the schema, so a wrong password, or a file that
    // is not a database, fails here rather than on the first statement.
    if (sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        fail(raw, "The database file cannot be read (wrong password or not a database)");
    return std::make_unique<SqliteProvider>(std::move(db));
}

} // namespace automation
