/*
 * Keeps record files open under aliases in a map and forwards each call to the file named by
 * current_alias_. With no file open under that alias, a call answers false, zero, null or nullopt
 * instead. open and close only change the map and the alias. Record calls go through on_current;
 * the record-changing ones, along with open, close, close_all and end_add_run, also raise
 * change_count_. Field names are turned into 1-based positions here before RecordFile sees them.
 */
#include "database/record_file_engine.h"

namespace database {

// The call runs only on an open current file, so each lambda may use it freely; with none, the
// answer is false and the call is never made.
template <typename Call> bool RecordFileEngine::on_current(Call call) {
    RecordFile* file = current();
    return file != nullptr && call(*file);
}

// The count rises before the call and whatever it answers, even when no file is current or the
// change fails, so a reader may see a change where none was stored.
template <typename Call> bool RecordFileEngine::change_current(Call call) {
    ++change_count_;
    return on_current(call);
}

// After the current alias is closed its name stays in current_alias_, but this lookup misses, so
// every forwarding call then acts as if nothing were current.
RecordFile* RecordFileEngine::current() const {
    const auto found = open_.find(current_alias_);
    return found == open_.end() ? nullptr : found->second.get();
}

bool RecordFileEngine::create(const std::filesystem::path& file, const FieldList& fields) {
    return RecordFile::create(file, fields, std::nullopt);
}

bool RecordFileEngine::open(const std::filesystem::path& file, const std::string& alias,
                            const std::optional<std::string>& password,
                            const std::vector<std::filesystem::path>& index_files) {
    // Closing first means a failed open still loses whatever was open under the alias;
    // current_alias_ then keeps its old value, which may name no open file.
    close(alias);
    ++change_count_;
    // The page cache size is read now, so set_page_cache_mib affects only later opens.
    auto opened = RecordFile::open(file, password, index_files, page_cache_mib_);
    if (!opened)
        return false;
    open_[alias] = std::move(opened);
    current_alias_ = alias;
    return true;
}

bool RecordFileEngine::set_current_database(const std::string& alias) {
    // Only an alias already open can become current; an unknown one leaves the current file as it
    // was.
    if (open_.count(alias) == 0)
        return false;
    current_alias_ = alias;
    return true;
}

bool RecordFileEngine::close(const std::string& alias) {
    ++change_count_;
    return open_.erase(alias) != 0;
}

bool RecordFileEngine::close() {
    return close(current_alias_);
}

void RecordFileEngine::close_all() {
    ++change_count_;
    open_.clear();
}

int RecordFileEngine::record_count() const {
    const RecordFile* file = current();
    return file ? file->record_count() : 0;
}

int RecordFileEngine::field_count() const {
    const RecordFile* file = current();
    return file ? static_cast<int>(file->fields().size()) : 0;
}

std::optional<std::string> RecordFileEngine::field_name(int position) const {
    // field_count is 0 with no current file, so passing this check also makes current() non-null
    // below; position 3, for instance, reads fields()[2].
    if (position < 1 || position > field_count())
        return std::nullopt;
    return current()->fields()[static_cast<std::size_t>(position) - 1].name;
}

const FieldList* RecordFileEngine::fields() const {
    const RecordFile* file = current();
    return file ? &file->fields() : nullptr;
}

bool RecordFileEngine::set_current_index(const std::string& index_name) {
    return on_current([&](RecordFile& file) { return file.set_current_index(index_name); });
}

bool RecordFileEngine::go_to_record(int number) {
    return on_current([&](RecordFile& file) { return file.go_to(number); });
}

bool RecordFileEngine::skip() {
    return on_current([](RecordFile& file) { return file.skip(); });
}

int RecordFileEngine::record_number() const {
    const RecordFile* file = current();
    return file ? file->record_number() : 0;
}

std::optional<FieldValue> RecordFileEngine::read_field(int position) {
    RecordFile* file = current();
    return file ? file->read_field(position) : std::nullopt;
}

const std::vector<FieldValue>* RecordFileEngine::current_values() {
    RecordFile* file = current();
    return file ? file->current_values() : nullptr;
}

std::optional<FieldValue> RecordFileEngine::read_field(const std::string& name) {
    RecordFile* file = current();
    if (!file)
        return std::nullopt;
    // An unknown name gives nullopt, just as a bad position does.
    const auto position = field_position(file->fields(), name);
    return position ? file->read_field(*position) : std::nullopt;
}

bool RecordFileEngine::find_by_index(const std::string& key) {
    return on_current([&](RecordFile& file) { return file.find_by_index(key); });
}

bool RecordFileEngine::find(const RecordPredicate& predicate) {
    return on_current([&](RecordFile& file) { return file.find(predicate); });
}

bool RecordFileEngine::copy_records(const std::filesystem::path& target,
                                    const RecordPredicate& predicate) {
    return on_current([&](RecordFile& file) { return file.copy_records(target, predicate); });
}

bool RecordFileEngine::sort(const std::filesystem::path& target, const std::string& field_name,
                            bool ascending) {
    RecordFile* file = current();
    if (!file)
        return false;
    // The name becomes a 1-based position; an unknown field answers false without sorting.
    const auto position = field_position(file->fields(), field_name);
    return position && file->sort(target, *position, ascending);
}

bool RecordFileEngine::add_record(const std::vector<FieldValue>& values) {
    return change_current([&](RecordFile& file) { return file.add_record(values); });
}

bool RecordFileEngine::modify(const std::map<int, FieldValue>& values) {
    return change_current([&](RecordFile& file) { return file.modify(values); });
}

bool RecordFileEngine::delete_record() {
    return change_current([](RecordFile& file) { return file.mark_deleted(); });
}

bool RecordFileEngine::purge() {
    return change_current([](RecordFile& file) { return file.purge(); });
}

bool RecordFileEngine::delete_and_purge() {
    return change_current([](RecordFile& file) { return file.delete_and_purge(); });
}

bool RecordFileEngine::clear() {
    return change_current([](RecordFile& file) { return file.clear(); });
}

bool RecordFileEngine::update_indexes() {
    return on_current([](RecordFile& file) { return file.update_indexes(); });
}

bool RecordFileEngine::flush() {
    return on_current([](RecordFile& file) { return file.flush(); });
}

bool RecordFileEngine::set_password(const std::string& password) {
    return change_current([&](RecordFile& file) { return file.set_password(password); });
}

// Starting a run leaves change_count_ alone; each add of the run raises it, and end_add_run raises
// it once more.
bool RecordFileEngine::begin_add_run() {
    return on_current([](RecordFile& file) { return file.begin_add_run(); });
}

bool RecordFileEngine::end_add_run() {
    return change_current([](RecordFile& file) { return file.end_add_run(); });
}

sqlite3* RecordFileEngine::current_connection() const {
    const RecordFile* file = current();
    return file ? file->connection() : nullptr;
}

} // namespace database
