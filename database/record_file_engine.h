#pragma once

#include "database/record_file.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The record-file engine: record files open under aliases, one of them current. Operations
// without an alias work on the current database; none raises an error, they answer false.

struct sqlite3;

namespace database {

class RecordFileEngine {
public:
    bool create(const std::filesystem::path& file, const FieldList& fields);
    // The opened database becomes the current one; an alias in use is closed first.
    bool open(const std::filesystem::path& file, const std::string& alias,
              const std::optional<std::string>& password = std::nullopt,
              const std::vector<std::filesystem::path>& index_files = {});
    bool set_current_database(const std::string& alias);
    bool close(const std::string& alias);
    bool close();
    void close_all();
    bool is_open(const std::string& alias) const { return open_.count(alias) != 0; }
    // The alias of the current database, empty when none is current.
    const std::string& current_alias() const { return current_alias_; }
    // Grows with every open, close and change of records: a long reader that lets window
    // events through compares it to see whether the databases changed under it.
    std::uint64_t change_count() const { return change_count_; }
    // The most memory, in MiB, that each database opened from now on keeps its pages in.
    void set_page_cache_mib(int mebibytes) { page_cache_mib_ = mebibytes; }

    int record_count() const;
    int field_count() const;
    std::optional<std::string> field_name(int position) const;
    const FieldList* fields() const;

    bool set_current_index(const std::string& index_name);
    bool go_to_first() { return go_to_record(1); }
    bool go_to_record(int number);
    bool skip();
    // 0 when no database is current.
    int record_number() const;
    std::optional<FieldValue> read_field(int position);
    std::optional<FieldValue> read_field(const std::string& name);
    // Every field of the current record, held until the engine moves or changes a record;
    // null when there is no current record.
    const std::vector<FieldValue>* current_values();

    bool find_by_index(const std::string& key);
    bool find(const RecordPredicate& predicate);
    bool copy_records(const std::filesystem::path& target, const RecordPredicate& predicate);
    bool sort(const std::filesystem::path& target, const std::string& field_name, bool ascending);

    bool add_record(const std::vector<FieldValue>& values);
    bool modify(const std::map<int, FieldValue>& values);
    bool delete_record();
    bool purge();
    // Both of the above in one transaction, for the current record.
    bool delete_and_purge();
    bool clear();
    bool update_indexes();
    bool flush();
    bool set_password(const std::string& password);
    // Adds committed in groups (RecordFile::begin_add_run) on the current database.
    bool begin_add_run();
    bool end_add_run();

    // The connection of the current database (null when none), for tests that make its writes
    // fail through temporary triggers, which never reach the file.
    sqlite3* current_connection() const;

private:
    RecordFile* current() const;
    // False when no database is current, else what `call` answers for it.
    template <typename Call> bool on_current(Call call);
    template <typename Call> bool change_current(Call call);

    std::map<std::string, std::unique_ptr<RecordFile>> open_;
    std::string current_alias_;
    int page_cache_mib_ = kDefaultPageCacheMib;
    std::uint64_t change_count_ = 0;
};

} // namespace database
