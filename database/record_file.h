#pragma once

#include "database/record_fields.h"
#include "database/record_keys.h"
#include "database/sqlite_handle.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One open record file: an SQLCipher database holding the field list and the records in file
// order, each with a deletion mark, and the indexes named by the index files it was opened
// with. Record numbers are 1-based positions in file order. A change is on the disk, safe from
// a power cut, when the call that made it returns (the adds of a run: when the run ends).

namespace database {

// The decrypted pages a database keeps in memory at most, in MiB: enough for the whole of a
// database of a million records (about 140 MiB), so that lookups decrypt no page twice.
constexpr int kDefaultPageCacheMib = 256;
constexpr int kLargestPageCacheMib = 16384;

using RecordPredicate = std::function<bool(const Record&)>;
// Yields the next row to write into `row`; false when there is none.
using RowSource = std::function<bool(std::vector<FieldValue>& row)>;

class RecordFile {
public:
    // Writes a new, empty record file; false when the file exists or cannot be written.
    static bool create(const std::filesystem::path& file, const FieldList& fields,
                       const std::optional<std::string>& password);
    // Null when the file is missing, damaged, keyed otherwise, or an index file is unusable.
    // Up to `page_cache_mib` of the file's pages stay in memory once read.
    static std::unique_ptr<RecordFile> open(const std::filesystem::path& file,
                                            const std::optional<std::string>& password,
                                            const std::vector<std::filesystem::path>& index_files,
                                            int page_cache_mib = kDefaultPageCacheMib);
    ~RecordFile();

    const FieldList& fields() const { return fields_; }
    int record_count() const { return static_cast<int>(ids_.size()); }
    // 1..count on a record, count + 1 past the end.
    int record_number() const { return position_; }

    bool set_current_index(const std::string& name);
    bool go_to(int number);
    bool skip();
    std::optional<FieldValue> read_field(int position);
    // Every field of the current record, held until the record or the file changes; null
    // when there is no current record.
    const std::vector<FieldValue>* current_values();

    bool find_by_index(const std::string& key);
    bool find(const RecordPredicate& predicate);
    bool copy_records(const std::filesystem::path& target, const RecordPredicate& predicate);
    bool sort(const std::filesystem::path& target, int field, bool ascending);

    bool add_record(const std::vector<FieldValue>& values);
    bool modify(const std::map<int, FieldValue>& values);
    bool mark_deleted();
    bool purge();
    // Marks the current record and purges the file in one transaction: a process that dies
    // leaves the record either whole or gone.
    bool delete_and_purge();
    bool clear();
    bool update_indexes();
    bool flush();
    bool set_password(const std::string& password);

    // The adds between these two are committed together in groups of kAddsPerCommit instead
    // of one commit each. A process that dies loses at most the group in progress; every
    // committed record stays whole. A failed commit takes its group back, and the record
    // count shows what is stored. end_add_run is false when the last group was not stored.
    // The run's records are on the disk once end_add_run returns.
    bool begin_add_run();
    bool end_add_run();
    static constexpr int kAddsPerCommit = 1000;

    sqlite3* connection() const { return db_.get(); }

private:
    struct Index {
        std::string name;
        int field;
        Statement lookup;
        // The key of every record in file order, kept exact by every change of the file;
        // lookups ask the file itself while `keys_kept` is false.
        RecordKeys keys;
        bool keys_kept = false;
    };

    RecordFile(std::filesystem::path file, std::optional<std::string> password,
               std::vector<std::filesystem::path> index_files, int page_cache_mib);
    bool connect();
    void disconnect();
    bool prepare_statements();
    // Reads the ids and the index keys of every record again, as the file holds them, leaving
    // out the records marked deleted; nullopt when the file cannot be read, else how many
    // marked records were left out.
    std::optional<int> load_ids();
    std::string ids_and_keys_sql() const;
    void keep_key(Index& index, std::size_t record, std::optional<std::string_view> key);
    // Index name and key field of each index file; nullopt when one is unusable.
    std::optional<std::vector<std::pair<std::string, int>>> index_keys() const;
    bool open_index(const std::string& index_name, int field);
    // Creates the index on the field's column unless the file has it.
    bool ensure_index(int field);
    bool replace_file(const std::filesystem::path& partial,
                      const std::optional<std::string>& password);
    std::optional<std::int64_t> current_id() const;
    void stop_read_ahead();
    std::vector<FieldValue> values_from(const Statement& statement, int first_column) const;
    // Into `values`, whose texts keep their buffers.
    void read_values(const Statement& statement, int first_column,
                     std::vector<FieldValue>& values) const;
    void position_on(std::int64_t id);
    Record scanned_record() const;

    std::filesystem::path file_;
    std::optional<std::string> password_;
    Connection db_;
    FieldList fields_;
    std::vector<std::int64_t> ids_; // record ids in file order
    int position_ = 1;
    // The values of the current record while values_current_.
    std::vector<FieldValue> values_;
    bool values_current_ = false;
    std::vector<std::filesystem::path> index_files_;
    int page_cache_mib_;
    std::vector<Index> indexes_;
    int current_index_ = -1;

    Statement read_ahead_;
    std::optional<std::int64_t> read_ahead_next_; // the id read_ahead_ returns next
    Statement scan_from_;
    Statement insert_;
    Statement update_;
    Statement mark_deleted_;

    bool begin_add_group();
    bool commit_add_group();
    bool end_syncing_later();
    std::optional<Transaction> add_run_;
    int adds_in_group_ = 0;
    bool syncing_later_ = false; // commits of an add run leave the log unsynced
};

// The companion file that travels with a record file: same name, extension ".edt".
std::filesystem::path companion_file(const std::filesystem::path& file);

// Puts a closed record file and its companion in place of another one by renames in the same
// folder, so the target is whole, old or new, at every moment; the target's log files go
// first. False when the file cannot be moved.
bool replace_record_file(const std::filesystem::path& file, const std::filesystem::path& target);
// Removes a closed record file with its companion and its log files, and what an interrupted
// rewrite of it left: its partial file and that file's logs.
void remove_record_file(const std::filesystem::path& file);
// A record file's log ("-wal", "-shm", "-journal"): replayed into whatever file later takes
// the record file's name.
bool is_record_log_name(const std::string& name);
// The name of the record file whose log this is; empty when the name is no log's.
std::string logged_record_file_name(const std::string& name);

} // namespace database
