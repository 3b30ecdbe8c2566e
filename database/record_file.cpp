#include "database/record_file.h"

#include "database/gbk_collation.h"
#include "database/index_file.h"
#include "platform/durable_files.h"
#include "platform/owner_only_file.h"

#include <algorithm>
#include <system_error>

namespace database {
namespace {

namespace fs = std::filesystem;

// The write-ahead log of a record file.
fs::path log_file(const fs::path& file) {
    fs::path wal = file;
    wal += "-wal";
    return wal;
}

// Column names come from field positions only, never from field names or other input.
std::string column(int position) {
    return "f" + std::to_string(position);
}

std::string column_list(std::size_t count) {
    std::string list;
    for (std::size_t p = 1; p <= count; ++p)
        list += (p > 1 ? ", " : "") + column(static_cast<int>(p));
    return list;
}

std::string parameter_list(std::size_t count) {
    std::string list;
    for (std::size_t p = 1; p <= count; ++p)
        list += (p > 1 ? ", ?" : "?") + std::to_string(p);
    return list;
}

std::string insert_sql(std::size_t count) {
    return "INSERT INTO records (" + column_list(count) + ") VALUES (" + parameter_list(count) +
           ")";
}

// Binds fields 1 to n as parameters 1 to n; a value left out or of another type binds as
// the field's empty value.
void bind_row(Statement& statement, const FieldList& fields,
              const std::vector<FieldValue>& values) {
    for (std::size_t p = 0; p < fields.size(); ++p) {
        const FieldValue value = p < values.size() && has_type(values[p], fields[p].type)
                                     ? values[p]
                                     : empty_value(fields[p].type);
        if (const auto* text = std::get_if<std::string>(&value))
            statement.bind(static_cast<int>(p) + 1, *text);
        else
            statement.bind(static_cast<int>(p) + 1, std::int64_t{std::get<bool>(value) ? 1 : 0});
    }
}

// FULL syncs the log at every commit: a change the program has reported is on the disk and
// outlives a power cut, not only the death of the process.
constexpr const char* kSyncEachCommit = "PRAGMA synchronous = FULL";
// Commits that leave the log to a later sync; they still keep every record whole.
constexpr const char* kSyncLater = "PRAGMA synchronous = NORMAL";

bool configure_connection(sqlite3* db) {
    sqlite3_busy_timeout(db, 5000);
    // WAL keeps every committed record whole when the process dies in the middle of a change.
    return register_gbk_collation(db) && execute(db, "PRAGMA journal_mode = WAL") &&
           execute(db, kSyncEachCommit);
}

// Set before the first read, so that the structure check at opening, which reads every page,
// leaves the whole of a typical database decrypted in memory.
bool set_page_cache(sqlite3* db, int mebibytes) {
    const int kib = std::clamp(mebibytes, 1, kLargestPageCacheMib) * 1024;
    const std::string pragma = "PRAGMA cache_size = -" + std::to_string(kib);
    return execute(db, pragma.c_str());
}

constexpr const char* kPurgeSql = "DELETE FROM records WHERE deleted = 1";

constexpr const char* kFieldsTableSql =
    "CREATE TABLE fields (position INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER NOT "
    "NULL, size INTEGER NOT NULL)";

std::string records_table_sql(const FieldList& fields) {
    std::string records = "CREATE TABLE records (id INTEGER PRIMARY KEY, deleted INTEGER NOT "
                          "NULL DEFAULT 0";
    for (std::size_t p = 1; p <= fields.size(); ++p)
        records += ", " + column(static_cast<int>(p)) +
                   (fields[p - 1].type == FieldType::kLogic ? " INTEGER NOT NULL DEFAULT 0"
                                                            : " TEXT NOT NULL DEFAULT ''");
    return records + ")";
}

// The index of a field's column, as the schema keeps its statement.
std::string field_index_name(const std::string& column_name) {
    return "index_" + column_name;
}
std::string index_sql(const std::string& column_name) {
    return "CREATE INDEX " + field_index_name(column_name) + " ON records (" + column_name + ")";
}

bool write_schema(sqlite3* db, const FieldList& fields) {
    if (!execute(db, kFieldsTableSql) || !execute(db, records_table_sql(fields).c_str()))
        return false;
    Statement insert(db, "INSERT INTO fields (position, name, type, size) VALUES (?1, ?2, ?3, ?4)");
    for (std::size_t p = 1; p <= fields.size(); ++p) {
        insert.reset()
            .bind(1, static_cast<std::int64_t>(p))
            .bind(2, fields[p - 1].name)
            .bind(3, static_cast<std::int64_t>(fields[p - 1].type))
            .bind(4, static_cast<std::int64_t>(fields[p - 1].size));
        if (!insert.run())
            return false;
    }
    return true;
}

// The key text of field `position` in a record's values; a value left out is the empty text.
std::optional<std::string_view> key_in(const std::vector<FieldValue>& values, int position) {
    if (static_cast<std::size_t>(position) > values.size())
        return std::string_view();
    const auto* text = std::get_if<std::string>(&values[static_cast<std::size_t>(position) - 1]);
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

bool valid_field_list(const FieldList& fields) {
    if (fields.empty())
        return false;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.empty() ||
            field_position(fields, fields[i].name) != static_cast<int>(i) + 1)
            return false;
    return true;
}

std::optional<FieldList> read_field_list(sqlite3* db) {
    Statement query(db, "SELECT position, name, type, size FROM fields ORDER BY position");
    if (!query.valid())
        return std::nullopt;
    FieldList fields;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        const auto type = query.column_int(2);
        if (query.column_int(0) != static_cast<std::int64_t>(fields.size()) + 1 ||
            (type != 0 && type != 1))
            return std::nullopt;
        fields.push_back({query.column_text(1), static_cast<FieldType>(type),
                          static_cast<int>(query.column_int(3))});
    }
    if (rc != SQLITE_DONE || fields.empty())
        return std::nullopt;
    return fields;
}

// The file is readable with this key and passes SQLite's own structure check.
bool readable_and_whole(sqlite3* db) {
    Statement check(db, "PRAGMA quick_check");
    return check.valid() && check.step() == SQLITE_ROW && check.column_text(0) == "ok";
}

// The header's page count, which the structure check believes, fits the file and its
// write-ahead log.
bool page_count_fits_file(sqlite3* db, const fs::path& file) {
    Statement count(db, "PRAGMA page_count");
    Statement size(db, "PRAGMA page_size");
    if (!count.valid() || count.step() != SQLITE_ROW || !size.valid() ||
        size.step() != SQLITE_ROW || size.column_int(0) <= 0)
        return false;
    std::error_code error;
    const fs::path wal = log_file(file);
    const std::uintmax_t wal_size = fs::exists(wal, error) ? fs::file_size(wal, error) : 0;
    const std::uintmax_t bytes = fs::file_size(file, error) + (error ? 0 : wal_size);
    return !error && static_cast<std::uintmax_t>(count.column_int(0)) <=
                         bytes / static_cast<std::uintmax_t>(size.column_int(0));
}

struct SchemaObject {
    std::string type, name, table, sql;
};

// An index the engine keeps on one field's column: index_f<n> on records (f<n>).
bool is_field_index(const SchemaObject& object) {
    const std::string prefix = field_index_name("f");
    const std::string& name = object.name;
    return object.type == "index" && object.table == "records" && name.size() > prefix.size() &&
           name.compare(0, prefix.size(), prefix) == 0 &&
           name.find_first_not_of("0123456789", prefix.size()) == std::string::npos &&
           object.sql == index_sql(name.substr(prefix.size() - 1));
}

// The statement of the records table when the schema holds nothing but what the engine
// creates: the two tables and the field indexes. A file from elsewhere may carry triggers or
// views that the engine's own statements would run.
std::optional<std::string> records_sql_of_engine_schema(sqlite3* db) {
    Statement schema(db, "SELECT type, name, tbl_name, sql FROM sqlite_master");
    if (!schema.valid())
        return std::nullopt;
    std::optional<std::string> records;
    bool has_fields = false;
    int rc;
    while ((rc = schema.step()) == SQLITE_ROW) {
        const SchemaObject object{schema.column_text(0), schema.column_text(1),
                                  schema.column_text(2), schema.column_text(3)};
        const bool table = object.type == "table" && object.table == object.name;
        if (table && object.name == "fields" && object.sql == kFieldsTableSql && !has_fields)
            has_fields = true;
        else if (table && object.name == "records" && !records)
            records = object.sql;
        else if (!is_field_index(object))
            return std::nullopt;
    }
    if (rc != SQLITE_DONE || !has_fields)
        return std::nullopt;
    return records;
}

fs::path partial_file(const fs::path& target) {
    fs::path partial = target;
    partial += ".part";
    return partial;
}

// Most of what is removed is seldom there: looked for first, it costs no change to the folder.
void remove_if_present(const fs::path& path) {
    std::error_code ignored;
    if (fs::exists(fs::symlink_status(path, ignored)))
        fs::remove(path, ignored);
}

// The write-ahead log of a file that is not open; left behind, it would be replayed into
// whatever file later takes that name.
void remove_log_files(const fs::path& file) {
    fs::path shm = file;
    shm += "-shm";
    remove_if_present(log_file(file));
    remove_if_present(shm);
}

void remove_quietly(const fs::path& file) {
    remove_if_present(file);
    remove_log_files(file);
}

bool touch_companion(const fs::path& file) {
    return platform::make_owner_only_file(companion_file(file));
}

// Puts a closed file in place of the target, whose log files must not outlive it; the file
// is on the disk before it takes the name.
bool rename_over(const fs::path& partial, const fs::path& target) {
    remove_log_files(target);
    std::error_code error;
    platform::rename_durably(partial, target, error);
    if (error)
        remove_quietly(partial);
    return !error;
}

// Closes the connection so that everything is in the main file, then puts it in place.
bool move_into_place(Connection db, const fs::path& partial, const fs::path& target) {
    execute(db.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
    if (sqlite3_close(db.release()) != SQLITE_OK) {
        remove_quietly(partial);
        return false;
    }
    if (!rename_over(partial, target))
        return false;
    remove_log_files(partial);
    return touch_companion(target);
}

// Writes the fields and the rows that `next_row` yields into a new file with this password,
// in one transaction, and puts it in place of the target.
bool write_record_file(const fs::path& target, const FieldList& fields,
                       const std::optional<std::string>& password, const RowSource& next_row) {
    const fs::path partial = partial_file(target);
    remove_quietly(partial);
    // Made owner-only first: the connection keeps the mode and gives it to the log files.
    Connection db = platform::make_owner_only_file(partial)
                        ? open_connection(partial, true, password)
                        : nullptr;
    bool ok = db && configure_connection(db.get());
    if (ok) {
        Transaction transaction(db.get());
        ok = transaction.begun() && write_schema(db.get(), fields);
        Statement insert(db.get(), insert_sql(fields.size()));
        ok = ok && insert.valid();
        std::vector<FieldValue> row;
        while (ok && next_row(row)) {
            insert.reset();
            bind_row(insert, fields, row);
            ok = insert.run();
        }
        ok = ok && transaction.commit();
    }
    if (!ok) {
        db.reset();
        remove_quietly(partial);
        return false;
    }
    return move_into_place(std::move(db), partial, target);
}

} // namespace

fs::path companion_file(const fs::path& file) {
    fs::path companion = file;
    companion.replace_extension(".edt");
    return companion;
}

bool replace_record_file(const fs::path& file, const fs::path& target) {
    std::error_code error;
    if (!fs::is_regular_file(file, error) || !rename_over(file, target))
        return false;
    remove_log_files(file);
    const fs::path companion = companion_file(file);
    if (fs::exists(companion, error))
        return platform::rename_durably(companion, companion_file(target), error);
    return touch_companion(target);
}

void remove_record_file(const fs::path& file) {
    remove_quietly(file);
    remove_quietly(partial_file(file));
    remove_if_present(companion_file(file));
}

std::string logged_record_file_name(const std::string& name) {
    for (const std::string suffix : {"-wal", "-shm", "-journal"})
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return name.substr(0, name.size() - suffix.size());
    return {};
}

bool is_record_log_name(const std::string& name) {
    return !logged_record_file_name(name).empty();
}

bool RecordFile::create(const fs::path& file, const FieldList& fields,
                        const std::optional<std::string>& password) {
    std::error_code error;
    if (!valid_field_list(fields) || fs::exists(file, error))
        return false;
    return write_record_file(file, fields, password,
                             [](std::vector<FieldValue>&) { return false; });
}

std::unique_ptr<RecordFile> RecordFile::open(const fs::path& file,
                                             const std::optional<std::string>& password,
                                             const std::vector<fs::path>& index_files,
                                             int page_cache_mib) {
    std::unique_ptr<RecordFile> opened(new RecordFile(file, password, index_files, page_cache_mib));
    if (!opened->connect())
        return nullptr;
    return opened;
}

RecordFile::RecordFile(fs::path file, std::optional<std::string> password,
                       std::vector<fs::path> index_files, int page_cache_mib)
    : file_(std::move(file)), password_(std::move(password)), index_files_(std::move(index_files)),
      page_cache_mib_(page_cache_mib) {}

RecordFile::~RecordFile() {
    disconnect();
}

bool RecordFile::connect() {
    std::error_code error;
    if (!fs::is_regular_file(file_, error))
        return false;
    // Nothing is written (journal mode, indexes) before the file proved to be a record file
    // under this key and every index file proved usable.
    if (fs::file_size(file_, error) == 0 || error)
        return false;
    db_ = open_connection(file_, false, password_);
    if (!db_ || !set_page_cache(db_.get(), page_cache_mib_) ||
        !page_count_fits_file(db_.get(), file_) || !readable_and_whole(db_.get()))
        return false;
    const auto records_sql = records_sql_of_engine_schema(db_.get());
    if (!records_sql)
        return false;
    auto fields = read_field_list(db_.get());
    if (!fields || *records_sql != records_table_sql(*fields))
        return false;
    fields_ = std::move(*fields);
    const auto keys = index_keys();
    if (!keys || !prepare_statements() || !configure_connection(db_.get()))
        return false;
    for (const auto& [name, field] : *keys)
        if (!open_index(name, field))
            return false;
    current_index_ = indexes_.empty() ? -1 : 0;
    // A record marked by a delete that never finished goes for good before anyone sees it.
    const auto marked = load_ids();
    return marked && (*marked == 0 || execute(db_.get(), kPurgeSql));
}

// Statements go before the connection that made them.
void RecordFile::disconnect() {
    // Records that the adds of a run reported as added are kept.
    end_add_run();
    indexes_.clear();
    stop_read_ahead();
    read_ahead_ = {};
    scan_from_ = {};
    insert_ = {};
    update_ = {};
    mark_deleted_ = {};
    db_.reset();
}

bool RecordFile::prepare_statements() {
    const std::string columns = column_list(fields_.size());
    std::string assignments;
    for (std::size_t p = 1; p <= fields_.size(); ++p)
        assignments +=
            (p > 1 ? ", " : "") + column(static_cast<int>(p)) + " = ?" + std::to_string(p);
    const std::string id_parameter = "?" + std::to_string(fields_.size() + 1);
    // Reads of the current record and scans by find and copy each keep their own place.
    const std::string from_id =
        "SELECT id, " + columns + " FROM records WHERE id >= ?1 ORDER BY id";
    read_ahead_ = Statement(db_.get(), from_id);
    scan_from_ = Statement(db_.get(), from_id);
    insert_ = Statement(db_.get(), insert_sql(fields_.size()));
    update_ =
        Statement(db_.get(), "UPDATE records SET " + assignments + " WHERE id = " + id_parameter);
    mark_deleted_ = Statement(db_.get(), "UPDATE records SET deleted = 1 WHERE id = ?1");
    return read_ahead_.valid() && scan_from_.valid() && insert_.valid() && update_.valid() &&
           mark_deleted_.valid();
}

std::optional<int> RecordFile::load_ids() {
    ids_.clear();
    for (Index& index : indexes_) {
        index.keys.clear();
        index.keys_kept =
            fields_[static_cast<std::size_t>(index.field) - 1].type == FieldType::kText;
    }
    position_ = 1;
    values_current_ = false;
    // Counting walks the table's pages without reading its rows; the room reserved keeps the
    // lists from being copied while they grow.
    Statement count(db_.get(), "SELECT count(*) FROM records");
    if (count.step() == SQLITE_ROW) {
        const auto records = static_cast<std::size_t>(count.column_int(0));
        ids_.reserve(records);
        for (Index& index : indexes_)
            if (index.keys_kept)
                index.keys.reserve(records);
    }
    Statement query(db_.get(), ids_and_keys_sql());
    int marked = 0;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        if (query.column_int(1) != 0) {
            ++marked;
            continue;
        }
        ids_.push_back(query.column_int(0));
        for (std::size_t i = 0; i < indexes_.size(); ++i)
            keep_key(indexes_[i], ids_.size() - 1, query.column_key(static_cast<int>(i) + 2));
    }
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return marked;
}

// The id and deletion mark of every record in file order, then the key field of each index.
std::string RecordFile::ids_and_keys_sql() const {
    std::string columns = "id, deleted";
    for (const Index& index : indexes_)
        columns += ", " + column(index.field);
    return "SELECT " + columns + " FROM records ORDER BY id";
}

// The key of one record of a kept index; a key that does not fit makes the index ask the
// file again, as does a key field that is not text, whose comparisons convert the key.
void RecordFile::keep_key(Index& index, std::size_t record, std::optional<std::string_view> key) {
    if (!index.keys_kept)
        return;
    const bool kept =
        record < index.keys.size() ? index.keys.replace(record, key) : index.keys.append(key);
    if (!kept) {
        index.keys.clear();
        index.keys_kept = false;
    }
}

std::optional<std::vector<std::pair<std::string, int>>> RecordFile::index_keys() const {
    std::vector<std::pair<std::string, int>> keys;
    for (const fs::path& index_file : index_files_) {
        const auto index = read_index_file(index_file);
        const auto field = index ? field_position(fields_, index->key_field) : std::nullopt;
        if (!field)
            return std::nullopt;
        keys.emplace_back(index->index_name, *field);
    }
    return keys;
}

bool RecordFile::ensure_index(int field) {
    const std::string name = column(field);
    const std::string create =
        "CREATE INDEX IF NOT EXISTS " + field_index_name(name) + " ON records (" + name + ")";
    return execute(db_.get(), create.c_str());
}

bool RecordFile::open_index(const std::string& index_name, int field) {
    if (!ensure_index(field))
        return false;
    const std::string name = column(field);
    // Asked when the keys are not kept: the index alone answers, the record's fields are read
    // only when asked for.
    Statement lookup(db_.get(),
                     "SELECT id FROM records WHERE " + name + " = ?1 ORDER BY id LIMIT 1");
    if (!lookup.valid())
        return false;
    indexes_.push_back({index_name, field, std::move(lookup), {}, false});
    return true;
}

bool RecordFile::set_current_index(const std::string& name) {
    for (std::size_t i = 0; i < indexes_.size(); ++i)
        if (indexes_[i].name == name) {
            current_index_ = static_cast<int>(i);
            return true;
        }
    return false;
}

std::optional<std::int64_t> RecordFile::current_id() const {
    if (position_ < 1 || position_ > record_count())
        return std::nullopt;
    return ids_[static_cast<std::size_t>(position_) - 1];
}

// Ids run without gaps until records are purged, so the id's own place is tried first.
void RecordFile::position_on(std::int64_t id) {
    const std::int64_t guess = ids_.empty() ? -1 : id - ids_.front();
    if (guess >= 0 && guess < static_cast<std::int64_t>(ids_.size()) &&
        ids_[static_cast<std::size_t>(guess)] == id)
        position_ = static_cast<int>(guess) + 1;
    else
        position_ =
            static_cast<int>(std::lower_bound(ids_.begin(), ids_.end(), id) - ids_.begin()) + 1;
    values_current_ = false;
}

bool RecordFile::go_to(int number) {
    values_current_ = false;
    if (number < 1 || number > record_count()) {
        position_ = record_count() + 1;
        return number == 1; // going to the first record of an empty file is not a fault
    }
    position_ = number;
    return true;
}

bool RecordFile::skip() {
    if (position_ > record_count())
        return false;
    ++position_;
    values_current_ = false;
    return position_ <= record_count();
}

std::vector<FieldValue> RecordFile::values_from(const Statement& statement,
                                                int first_column) const {
    std::vector<FieldValue> values;
    read_values(statement, first_column, values);
    return values;
}

void RecordFile::read_values(const Statement& statement, int first_column,
                             std::vector<FieldValue>& values) const {
    values.resize(fields_.size());
    for (std::size_t p = 0; p < fields_.size(); ++p) {
        const int c = first_column + static_cast<int>(p);
        if (fields_[p].type == FieldType::kLogic) {
            values[p] = statement.column_int(c) != 0;
            continue;
        }
        auto* text = std::get_if<std::string>(&values[p]);
        if (text == nullptr)
            text = &values[p].emplace<std::string>();
        text->assign(statement.column_view(c));
    }
}

// Records read in file order come from one running statement, so each costs a step rather
// than a search from the top of the table.
const std::vector<FieldValue>* RecordFile::current_values() {
    if (values_current_)
        return &values_;
    const auto id = current_id();
    if (!id)
        return nullptr;
    if (read_ahead_next_ != id)
        read_ahead_.reset().bind(1, *id);
    if (read_ahead_.step() != SQLITE_ROW || read_ahead_.column_int(0) != *id) {
        stop_read_ahead();
        return nullptr;
    }
    read_values(read_ahead_, 1, values_);
    values_current_ = true;
    read_ahead_next_ = position_ < record_count()
                           ? std::optional(ids_[static_cast<std::size_t>(position_)])
                           : std::nullopt;
    return &values_;
}

// A change to the table ends the running read first.
void RecordFile::stop_read_ahead() {
    read_ahead_.reset();
    read_ahead_next_.reset();
}

std::optional<FieldValue> RecordFile::read_field(int position) {
    const auto* values = current_values();
    if (values == nullptr || position < 1 || position > static_cast<int>(values->size()))
        return std::nullopt;
    return (*values)[static_cast<std::size_t>(position) - 1];
}

bool RecordFile::find_by_index(const std::string& key) {
    if (current_index_ < 0)
        return false;
    Index& index = indexes_[static_cast<std::size_t>(current_index_)];
    if (index.keys_kept) {
        const auto record = index.keys.find(key);
        if (record)
            go_to(static_cast<int>(*record) + 1);
        return record.has_value();
    }
    Statement& lookup = index.lookup;
    lookup.reset().bind(1, key);
    const bool found = lookup.step() == SQLITE_ROW;
    if (found)
        position_on(lookup.column_int(0));
    lookup.reset();
    return found;
}

// The record the scan stands on; a predicate reads only the fields it tests.
Record RecordFile::scanned_record() const {
    return Record(&fields_, [this](int position) {
        const auto p = static_cast<std::size_t>(position) - 1;
        if (fields_[p].type == FieldType::kLogic)
            return FieldValue(scan_from_.column_int(position) != 0);
        return FieldValue(std::string(scan_from_.column_view(position)));
    });
}

bool RecordFile::find(const RecordPredicate& predicate) {
    const auto start = current_id();
    if (!start)
        return false;
    scan_from_.reset().bind(1, *start);
    const Record record = scanned_record();
    while (scan_from_.step() == SQLITE_ROW) {
        if (predicate(record)) {
            const std::int64_t id = scan_from_.column_int(0);
            read_values(scan_from_, 1, values_);
            scan_from_.reset();
            position_on(id);
            values_current_ = true;
            return true;
        }
    }
    scan_from_.reset();
    position_ = record_count() + 1;
    values_current_ = false;
    return false;
}

bool RecordFile::copy_records(const fs::path& target, const RecordPredicate& predicate) {
    const auto start = current_id();
    scan_from_.reset().bind(1, start.value_or(ids_.empty() ? 0 : ids_.back() + 1));
    const Record record = scanned_record();
    // Only the hits are read whole.
    const bool ok =
        write_record_file(target, fields_, password_, [&](std::vector<FieldValue>& row) {
            while (scan_from_.step() == SQLITE_ROW)
                if (predicate(record)) {
                    read_values(scan_from_, 1, row);
                    return true;
                }
            return false;
        });
    scan_from_.reset();
    return ok;
}

bool RecordFile::sort(const fs::path& target, int field, bool ascending) {
    if (field < 1 || field > static_cast<int>(fields_.size()))
        return false;
    // Equal keys keep their file order in both directions.
    Statement ordered(db_.get(), "SELECT " + column_list(fields_.size()) +
                                     " FROM records ORDER BY " + column(field) + " COLLATE " +
                                     kGbkCollation + (ascending ? " ASC" : " DESC") + ", id ASC");
    if (!ordered.valid())
        return false;
    return write_record_file(target, fields_, password_, [&](std::vector<FieldValue>& row) {
        if (ordered.step() != SQLITE_ROW)
            return false;
        row = values_from(ordered, 0);
        return true;
    });
}

bool RecordFile::add_record(const std::vector<FieldValue>& values) {
    stop_read_ahead();
    if (values.size() > fields_.size())
        return false;
    for (std::size_t p = 0; p < values.size(); ++p)
        if (!has_type(values[p], fields_[p].type))
            return false;
    insert_.reset();
    bind_row(insert_, fields_, values);
    if (!insert_.run())
        return false;
    ids_.push_back(sqlite3_last_insert_rowid(db_.get()));
    for (Index& index : indexes_)
        keep_key(index, ids_.size() - 1, key_in(values, index.field));
    position_ = record_count();
    values_current_ = false;
    if (add_run_ && ++adds_in_group_ >= kAddsPerCommit)
        return commit_add_group() && begin_add_group();
    return true;
}

// The groups of a run are synced together at its end, where the run is reported done: one sync
// for the run rather than one a group.
bool RecordFile::begin_add_run() {
    if (add_run_ || !execute(db_.get(), kSyncLater))
        return false;
    syncing_later_ = true;
    if (begin_add_group())
        return true;
    end_syncing_later();
    return false;
}

bool RecordFile::begin_add_group() {
    add_run_.emplace(db_.get());
    if (!add_run_->begun())
        add_run_.reset();
    return add_run_.has_value();
}

bool RecordFile::end_add_run() {
    const bool committed = !add_run_ || commit_add_group();
    return end_syncing_later() && committed;
}

// The log that the run's commits left unsynced goes to the disk, with the folder entry that
// names it, and commits sync again from here on.
bool RecordFile::end_syncing_later() {
    if (!syncing_later_)
        return true;
    syncing_later_ = false;
    const bool each_commit = execute(db_.get(), kSyncEachCommit);
    const fs::path log = log_file(file_);
    std::error_code error;
    return each_commit && (!fs::exists(log, error) || platform::sync_to_disk(log)) &&
           platform::sync_to_disk(file_.parent_path());
}

// Ends the run's transaction; what a failed commit left is rolled back with it.
bool RecordFile::commit_add_group() {
    stop_read_ahead();
    adds_in_group_ = 0;
    const bool committed = add_run_->commit();
    add_run_.reset();
    if (!committed)
        load_ids();
    return committed;
}

bool RecordFile::modify(const std::map<int, FieldValue>& values) {
    const auto* current = current_values();
    if (current == nullptr)
        return false;
    std::vector<FieldValue> merged = *current;
    for (const auto& [position, value] : values) {
        if (position < 1 || position > static_cast<int>(merged.size()) ||
            !has_type(value, fields_[static_cast<std::size_t>(position) - 1].type))
            return false;
        merged[static_cast<std::size_t>(position) - 1] = value;
    }
    stop_read_ahead();
    update_.reset();
    bind_row(update_, fields_, merged);
    update_.bind(static_cast<int>(fields_.size()) + 1, *current_id());
    if (!update_.run())
        return false;
    for (Index& index : indexes_)
        if (key_in(merged, index.field) != key_in(*current, index.field))
            keep_key(index, static_cast<std::size_t>(position_) - 1, key_in(merged, index.field));
    values_ = std::move(merged);
    values_current_ = true;
    return true;
}

bool RecordFile::mark_deleted() {
    stop_read_ahead();
    const auto id = current_id();
    if (!id)
        return false;
    mark_deleted_.reset().bind(1, *id);
    return mark_deleted_.run();
}

bool RecordFile::purge() {
    stop_read_ahead();
    return execute(db_.get(), kPurgeSql) && load_ids().has_value();
}

bool RecordFile::delete_and_purge() {
    stop_read_ahead();
    const auto id = current_id();
    if (!id)
        return false;
    bool done;
    {
        Transaction transaction(db_.get());
        mark_deleted_.reset().bind(1, *id);
        done = transaction.begun() && mark_deleted_.run() && execute(db_.get(), kPurgeSql) &&
               transaction.commit();
    }
    // A failed delete is rolled back: the ids are read as the file holds them either way.
    return load_ids().has_value() && done;
}

bool RecordFile::clear() {
    stop_read_ahead();
    return execute(db_.get(), "DELETE FROM records") && load_ids().has_value();
}

// Rebuilds each index from its records; the kept keys follow every change already.
bool RecordFile::update_indexes() {
    stop_read_ahead();
    for (const Index& index : indexes_) {
        const std::string reindex = "REINDEX " + field_index_name(column(index.field));
        if (!ensure_index(index.field) || !execute(db_.get(), reindex.c_str()))
            return false;
    }
    return true;
}

bool RecordFile::flush() {
    stop_read_ahead();
    return execute(db_.get(), "PRAGMA wal_checkpoint(FULL)");
}

// Writes an encrypted copy under the new password and puts it in place of the file.
bool RecordFile::set_password(const std::string& password) {
    stop_read_ahead();
    const fs::path partial = partial_file(file_);
    remove_quietly(partial);
    // The connection may not create files; an empty file is an empty database to it.
    if (!platform::make_owner_only_file(partial))
        return false;
    Statement attach(db_.get(), "ATTACH DATABASE ?1 AS rekeyed KEY ?2");
    attach.bind(1, partial.string()).bind(2, password);
    if (!attach.run()) {
        remove_quietly(partial);
        return false;
    }
    attach = {};
    const bool exported =
        (password.empty() || execute(db_.get(), "PRAGMA rekeyed.cipher_page_size = 4096")) &&
        execute(db_.get(), "SELECT sqlcipher_export('rekeyed')");
    execute(db_.get(), "DETACH DATABASE rekeyed");
    if (!exported) {
        remove_quietly(partial);
        return false;
    }
    return replace_file(partial,
                        password.empty() ? std::nullopt : std::optional<std::string>(password));
}

// Puts the rewritten file in place of the open one and reopens it with its key, or reopens
// the old file when it cannot be replaced.
bool RecordFile::replace_file(const fs::path& partial, const std::optional<std::string>& password) {
    const int position = position_;
    const std::string index_name =
        current_index_ >= 0 ? indexes_[static_cast<std::size_t>(current_index_)].name : "";
    disconnect();
    const bool replaced = rename_over(partial, file_);
    if (replaced)
        password_ = password;
    if (!connect())
        return false;
    go_to(position);
    set_current_index(index_name);
    return replaced;
}

} // namespace database
