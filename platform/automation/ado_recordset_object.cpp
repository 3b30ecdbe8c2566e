/*
 * Implements the ADO Recordset as a client-side cursor. take loads a provider's RowSet (columns,
 * row values, row keys and an optional RowWriter) into memory. visible_ lists the indices of rows
 * that pass the filter, and position_ indexes visible_, using -1 for BOF and visible_.size() for
 * EOF. Field writes go into an edit buffer, and save_pending sends that buffer through the writer
 * as an insert or update before moves, Find, Filter, Save, AddNew and Close. Without a writer
 * (read-only lock type, or Execute) starting any edit throws. Field and Fields objects hold weak
 * references, so they throw once the recordset is gone instead of keeping it alive.
 */
#include "platform/automation/ado_objects.h"

#include "platform/automation/automation.h"
#include "platform/automation/criteria.h"
#include "platform/automation/error.h"
#include "platform/automation/xml_persistence.h"

#include <filesystem>
#include <fstream>

namespace automation {
namespace {

constexpr int kLockReadOnly = 1;
constexpr int kSaveXml = 1;
constexpr int kBookmarkCurrent = 0;
constexpr int kBookmarkFirst = 1;
constexpr int kBookmarkLast = 2;
constexpr int kPositionBof = -2;
constexpr int kPositionEof = -3;
constexpr int kStatusOk = 0;
constexpr int kStatusNew = 1;
constexpr int kStatusModified = 2;

// Marked noreturn so callers can use it on paths that return no value.
[[noreturn]] void no_current_record() {
    throw Error("Either BOF or EOF is True, or the current record has been deleted. Requested "
                "operation requires a current record.");
}

// A field's value in the form of its type.
Variant coerced(Variant v, int type) {
    // Null and empty values pass through unchanged, so any field can be cleared whatever its type.
    if (v.is_null() || v.is_empty())
        return v;
    // Dates keep their kind: each provider stores them in its own form (ISO text, serials).
    if (type == kFieldVarWChar &&
        (v.kind() == VariantKind::kText || v.kind() == VariantKind::kDate))
        return v;
    // Any type not listed falls back to text. For example, writing the number 5 into a VarWChar
    // column stores the text form of 5, because only text and dates are kept as they are.
    switch (type) {
    case kFieldInteger:
        return v.to_integer();
    case kFieldSingle:
        return static_cast<float>(v.to_real());
    case kFieldDouble:
        return v.to_real();
    case kFieldDate:
        return v.to_date();
    case kFieldBoolean:
        return v.to_logic();
    case kFieldLongVarBinary:
        return v.to_bytes();
    default:
        return v.to_text();
    }
}

class RecordsetObject;

// One column of a recordset. It reads the edit buffer while an edit is pending, and the current
// row otherwise.
class FieldObject : public Object {
public:
    FieldObject(std::weak_ptr<RecordsetObject> rs, int column)
        : rs_(std::move(rs)), column_(column) {}
    Variant call(std::string_view member, Arguments& args) override;
    void put(std::string_view member, const Arguments& args, const Variant& value) override;

private:
    // Locks the weak reference and throws once the recordset has been destroyed.
    std::shared_ptr<RecordsetObject> recordset() const;
    std::weak_ptr<RecordsetObject> rs_;
    int column_;
};

class FieldsObject : public Object {
public:
    explicit FieldsObject(std::weak_ptr<RecordsetObject> rs) : rs_(std::move(rs)) {}
    Variant call(std::string_view member, Arguments& args) override;

private:
    std::weak_ptr<RecordsetObject> rs_;
    std::vector<ObjectRef> fields_; // made on first use, one a column
};

class RecordsetObject : public Object, public std::enable_shared_from_this<RecordsetObject> {
public:
    // Closing here saves any pending edit and finishes the writer; the catch keeps an Error from
    // escaping the destructor.
    ~RecordsetObject() override {
        if (!open_)
            return;
        try {
            close();
        } catch (const Error& e) {
            set_last_error(e.what()); // the last reference went: no caller to tell
        }
    }

    // Replaces all row state and clears the filter. Position 0 makes the first row current, or EOF
    // when there are no rows. weak_from_this only works if a shared_ptr already owns the object,
    // which is why recordset_over creates the object before calling this.
    void take(RowSet rows, ObjectRef connection) {
        connection_ = std::move(connection);
        columns_ = std::move(rows.columns);
        rows_ = std::move(rows.rows);
        keys_ = std::move(rows.keys);
        writer_ = std::move(rows.writer);
        filter_.reset();
        filter_value_ = std::int64_t{0};
        refresh_visible();
        position_ = 0;
        edit_ = Edit::kNone;
        fields_ = std::make_shared<FieldsObject>(weak_from_this());
        open_ = true;
    }

    const std::vector<Column>& columns() const {
        require_open();
        return columns_;
    }

    // While an edit is pending, this returns the buffered value, so a script sees its own unsaved
    // changes. Otherwise it reads the current row and throws at BOF or EOF.
    Variant value(int column) const {
        require_open();
        if (edit_ != Edit::kNone)
            return edit_values_[column];
        return current_row()[column];
    }

    // The first write on a row copies the whole current row into the buffer and enters Edit mode.
    // For example, writing column 2 of a 4-column row leaves the change flags as false, false,
    // true, false. Coercion runs first, so a failed conversion changes nothing.
    void write(int column, Variant v) {
        require_open();
        Variant stored = coerced(std::move(v), columns_[column].type);
        if (edit_ == Edit::kNone) {
            require_writer();
            edit_values_ = current_row();
            edit_changed_.assign(columns_.size(), false);
            edit_ = Edit::kEdit;
        }
        edit_values_[column] = std::move(stored);
        edit_changed_[column] = true;
    }

    // The members checked before require_open work on a closed recordset; every member after it
    // throws when the recordset is closed.
    Variant call(std::string_view member, Arguments& args) override {
        if (same_name(member, "Open"))
            return open(args);
        if (same_name(member, "State"))
            return static_cast<std::int64_t>(open_ ? 1 : 0);
        if (same_name(member, "ActiveConnection"))
            return connection_ ? Variant(connection_) : Variant(Null{});
        if (same_name(member, "Filter"))
            return filter_value_;
        if (same_name(member, "CursorType"))
            return cursor_type_;
        if (same_name(member, "LockType"))
            return lock_type_;
        if (same_name(member, "OpenSchema"))
            return open_schema(args);
        require_open();
        if (same_name(member, "Close")) {
            close();
            return {};
        }
        if (same_name(member, "Fields"))
            return ObjectRef(fields_);
        if (same_name(member, "EOF"))
            return eof();
        if (same_name(member, "BOF"))
            return bof();
        if (same_name(member, "RecordCount"))
            return static_cast<std::int64_t>(visible_.size());
        if (same_name(member, "AbsolutePosition"))
            return absolute_position();
        if (same_name(member, "Status"))
            return edit_ == Edit::kAdd    ? kStatusNew
                   : edit_ == Edit::kEdit ? kStatusModified
                                          : kStatusOk;
        if (same_name(member, "AddNew"))
            return add_new();
        if (same_name(member, "Update"))
            return update();
        // Only the mode is reset; the stale buffer is ignored until the next edit overwrites it.
        if (same_name(member, "CancelUpdate")) {
            edit_ = Edit::kNone;
            return {};
        }
        if (same_name(member, "Delete"))
            return remove();
        if (same_name(member, "MoveFirst"))
            return move_to(0);
        // On an empty recordset this gives -1, which is BOF.
        if (same_name(member, "MoveLast"))
            return move_to(static_cast<std::ptrdiff_t>(visible_.size()) - 1);
        // From the last row this moves to EOF; a second MoveNext then throws.
        if (same_name(member, "MoveNext")) {
            if (eof())
                no_current_record();
            return move_to(position_ + 1);
        }
        if (same_name(member, "MovePrevious")) {
            if (bof())
                no_current_record();
            return move_to(position_ - 1);
        }
        if (same_name(member, "Move"))
            return move(args);
        if (same_name(member, "Find"))
            return find(args);
        if (same_name(member, "Save"))
            return save(args);
        unknown_member(member);
    }

    void put(std::string_view member, const Arguments&, const Variant& value) override {
        if (same_name(member, "ActiveConnection")) {
            connection_ = value.to_object();
        } else if (same_name(member, "Filter")) {
            // set_filter requires an open recordset. CursorType and LockType, by contrast, only
            // matter at the next Open.
            set_filter(value);
        } else if (same_name(member, "CursorType")) {
            cursor_type_ = static_cast<int>(value.to_integer());
        } else if (same_name(member, "LockType")) {
            lock_type_ = static_cast<int>(value.to_integer());
        } else {
            unknown_member(member);
        }
    }

private:
    enum class Edit { kNone, kEdit, kAdd };

    void require_open() const {
        if (!open_)
            throw Error("Operation is not allowed when the object is closed");
    }
    void require_writer() const {
        if (!writer_)
            throw Error("Current Recordset does not support updating. This may be a limitation "
                        "of the provider, or of the selected locktype.");
    }
    // An empty recordset is both BOF and EOF at once.
    bool bof() const { return visible_.empty() || position_ < 0; }
    bool eof() const {
        return visible_.empty() || position_ >= static_cast<std::ptrdiff_t>(visible_.size());
    }
    const std::vector<Variant>& current_row() const {
        if (bof() || eof())
            no_current_record();
        return rows_[visible_[position_]];
    }
    // One-based: position_ 0 reports 1. The negative codes replace the number at BOF or EOF.
    std::int64_t absolute_position() const {
        if (visible_.empty() || position_ < 0)
            return kPositionBof;
        if (eof())
            return kPositionEof;
        return position_ + 1;
    }

    // The tables of the connection the recordset is set to.
    Variant open_schema(const Arguments& args) {
        if (!connection_)
            throw Error("The recordset has no connection");
        // Only the schema kind is passed on; the connection accepts just one value.
        Arguments schema_args{argument(args, 0)};
        // The connection returns a new recordset over its tables, and this recordset is left
        // unchanged.
        return connection_->call("OpenSchema", schema_args);
    }

    // The arguments are source, connection, cursor type and lock type, and each one given
    // overrides the stored setting. The default lock_type_ equals kLockReadOnly, so a recordset
    // opened without a lock type cannot be edited.
    Variant open(Arguments& args) {
        if (open_)
            throw Error("Operation is not allowed when the object is open");
        if (!argument(args, 1).is_empty())
            connection_ = argument(args, 1).to_object();
        if (!argument(args, 2).is_empty())
            cursor_type_ = static_cast<int>(argument(args, 2).to_integer());
        if (!argument(args, 3).is_empty())
            lock_type_ = static_cast<int>(argument(args, 3).to_integer());
        if (!connection_)
            throw Error("The connection cannot be used to perform this operation. It is either "
                        "closed or invalid in this context.");
        std::int64_t affected = 0;
        // provider_of throws unless connection_ is an open connection object.
        RowSet rows = provider_of(connection_).run(argument(args, 0).to_text(), affected);
        if (lock_type_ == kLockReadOnly)
            rows.writer.reset();
        take(std::move(rows), connection_);
        return {};
    }

    // Teardown always runs even when saving the pending edit fails; that failure is thrown only
    // after the state is cleared and the writer has finished, so the recordset ends up closed
    // either way. The columns and the connection are kept.
    void close() {
        std::string failure;
        try {
            save_pending();
        } catch (const Error& e) {
            failure = e.what();
        }
        std::unique_ptr<RowWriter> writer = std::move(writer_);
        open_ = false;
        rows_.clear();
        keys_.clear();
        visible_.clear();
        edit_ = Edit::kNone;
        fields_.reset();
        if (writer)
            writer->finish();
        if (!failure.empty())
            throw Error(failure);
    }

    // Stores a pending AddNew or edit, as ADO does before it moves or adds.
    void save_pending() {
        // edit_ is reset before writing, so if the insert or update throws, the edit is no longer
        // pending and a later move or close does not send it again.
        if (edit_ == Edit::kNone)
            return;
        const Edit edit = edit_;
        edit_ = Edit::kNone;
        if (edit == Edit::kAdd) {
            // The key the writer returns is appended next to the row, which keeps keys_ and rows_
            // the same length and in the same order.
            keys_.push_back(writer_->insert(edit_values_));
            rows_.push_back(std::move(edit_values_));
            // A new row stays visible until the filter is set again, as in ADO.
            visible_.push_back(rows_.size() - 1);
            // The saved new row becomes the current record.
            position_ = static_cast<std::ptrdiff_t>(visible_.size()) - 1;
            return;
        }
        // Only the flagged columns are passed on; for example, flags false, true, false, true give
        // columns 1 and 3.
        std::vector<int> changed;
        for (std::size_t c = 0; c < edit_changed_.size(); ++c)
            if (edit_changed_[c])
                changed.push_back(static_cast<int>(c));
        // position_ still points at the edited row, because every move saves the edit first.
        const std::size_t row = visible_[position_];
        writer_->update(keys_[row], changed, edit_values_);
        rows_[row] = std::move(edit_values_);
    }

    // Saves any earlier pending edit first. The new buffer starts with every value empty and every
    // column flagged as changed, and the position does not move until the row is saved.
    Variant add_new() {
        require_writer();
        save_pending();
        if (!writer_->can_add(rows_.size()))
            throw Error("The sheet is full: an Excel 97-2003 sheet holds 65,536 rows");
        edit_values_.assign(columns_.size(), Variant());
        edit_changed_.assign(columns_.size(), true);
        edit_ = Edit::kAdd;
        return {};
    }

    Variant update() {
        save_pending();
        return {};
    }

    Variant remove() {
        // Deleting during AddNew just drops the unsaved row; nothing reaches the provider.
        if (edit_ == Edit::kAdd) {
            edit_ = Edit::kNone;
            return {};
        }
        require_writer();
        // A pending edit of the current row is discarded, not saved, before the row is deleted.
        edit_ = Edit::kNone;
        // current_index throws at BOF or EOF, so there must be a current row.
        const std::size_t row = visible_[current_index()];
        writer_->remove(keys_[row]);
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
        keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(row));
        // position_ is left unchanged, so the next row becomes current, and deleting the last row
        // leaves EOF. Re-applying the filter also hides any added rows that do not match it.
        refresh_visible();
        return {};
    }

    // current_row is called only for its throw when there is no current record.
    std::ptrdiff_t current_index() const {
        current_row();
        return position_;
    }

    // Clamps to the range from -1 to the size: with 3 rows, moving to 10 gives 3 (EOF), and moving
    // to -5 gives -1 (BOF).
    Variant move_to(std::ptrdiff_t index) {
        save_pending();
        position_ =
            std::clamp<std::ptrdiff_t>(index, -1, static_cast<std::ptrdiff_t>(visible_.size()));
        return {};
    }

    // No start argument means the current row. 1 means the first row and 2 the last; any other
    // number also falls back to the current position.
    std::ptrdiff_t bookmark_base(const Variant& start) const {
        const std::int64_t b = start.is_empty() ? kBookmarkCurrent : start.to_integer();
        if (b == kBookmarkFirst)
            return 0;
        if (b == kBookmarkLast)
            return static_cast<std::ptrdiff_t>(visible_.size()) - 1;
        return position_;
    }

    Variant move(const Arguments& args) {
        const std::int64_t count = argument(args, 0).to_integer();
        // For example, Move(2, 1) starts at the first row and lands on the third.
        return move_to(bookmark_base(argument(args, 1)) + count);
    }

    // The arguments are the criteria, a skip count, a direction (-1 searches backward) and a start
    // bookmark. Forward, the search starts at the start position plus skip and ends at EOF when
    // nothing matches; backward, it starts at the start position minus skip and ends at BOF.
    Variant find(const Arguments& args) {
        save_pending();
        const Criteria criteria(argument(args, 0).to_text(), columns_);
        const std::int64_t skip = argument(args, 1).is_empty() ? 0 : argument(args, 1).to_integer();
        const bool backward = !argument(args, 2).is_empty() && argument(args, 2).to_integer() == -1;
        const auto size = static_cast<std::ptrdiff_t>(visible_.size());
        std::ptrdiff_t i = bookmark_base(argument(args, 3)) + (backward ? -skip : skip);
        if (backward) {
            // The start is pulled back to the last row so the search never reads past the end.
            for (i = std::min(i, size - 1); i >= 0 && !criteria.matches(rows_[visible_[i]]); --i) {
            }
            // If the start was already below -1, the loop never runs, and this still leaves BOF.
            position_ = std::max<std::ptrdiff_t>(i, -1);
        } else {
            // A start before the first row is raised to 0.
            for (i = std::max<std::ptrdiff_t>(i, 0);
                 i < size && !criteria.matches(rows_[visible_[i]]); ++i) {
            }
            position_ = i;
        }
        return {};
    }

    void set_filter(const Variant& value) {
        require_open();
        save_pending();
        // A numeric 0 or empty text clears the filter; any other value is turned into text and
        // parsed as criteria against the columns.
        const bool none = value.is_number() ? value.to_integer() == 0 : value.to_text().empty();
        if (none) {
            filter_.reset();
            filter_value_ = std::int64_t{0};
        } else {
            filter_.emplace(value.to_text(), columns_);
            filter_value_ = value.to_text();
        }
        refresh_visible();
        // After any filter change, the first visible row becomes current.
        position_ = 0;
    }

    // Rebuilds the indices of matching rows in their stored order; without a filter, every row is
    // visible.
    void refresh_visible() {
        visible_.clear();
        for (std::size_t r = 0; r < rows_.size(); ++r)
            if (!filter_ || filter_->matches(rows_[r]))
                visible_.push_back(r);
    }

    Variant save(const Arguments& args) {
        save_pending();
        // A missing format counts as 0 and is rejected, so format 1 must be passed explicitly.
        const std::int64_t format =
            argument(args, 1).is_empty() ? 0 : argument(args, 1).to_integer();
        if (format != kSaveXml)
            throw Error("The ADTG persistence format is not available; save as XML (format 1)");
        const std::filesystem::path file = argument(args, 0).to_text();
        std::error_code unreadable;
        // Existing files are refused. A set error code means existence could not be checked, and
        // that is reported as the file not being writable.
        if (std::filesystem::exists(file, unreadable))
            throw Error("The file " + file.string() + " already exists");
        if (unreadable)
            throw Error("The file " + file.string() + " cannot be written");
        // Only the rows that pass the filter are written, in visible order.
        std::vector<const std::vector<Variant>*> rows;
        for (std::size_t r : visible_)
            rows.push_back(&rows_[r]);
        std::ofstream out(file, std::ios::binary);
        out << rowset_xml(columns_, rows);
        out.close();
        // The stream is checked after close so that failures in writing or flushing are reported.
        if (!out)
            throw Error("The file " + file.string() + " cannot be written");
        return {};
    }

    bool open_ = false;
    ObjectRef connection_;
    std::vector<Column> columns_;
    std::vector<std::vector<Variant>> rows_;
    // Provider keys, kept index for index with rows_.
    std::vector<std::int64_t> keys_;
    std::unique_ptr<RowWriter> writer_;
    std::vector<std::size_t> visible_;
    std::optional<Criteria> filter_;
    Variant filter_value_ = std::int64_t{0};
    // Indexes visible_, not rows_; -1 is BOF and the size of visible_ is EOF.
    std::ptrdiff_t position_ = 0;
    Edit edit_ = Edit::kNone;
    // Holds meaningful values only while edit_ is not kNone.
    std::vector<Variant> edit_values_;
    std::vector<bool> edit_changed_;
    std::shared_ptr<FieldsObject> fields_;
    int cursor_type_ = 0;
    int lock_type_ = 1;
};

std::shared_ptr<RecordsetObject> FieldObject::recordset() const {
    std::shared_ptr<RecordsetObject> rs = rs_.lock();
    if (!rs)
        throw Error("Object is no longer valid");
    return rs;
}

Variant FieldObject::call(std::string_view member, Arguments&) {
    const std::shared_ptr<RecordsetObject> rs = recordset();
    const Column& column = rs->columns().at(column_);
    if (same_name(member, "Value"))
        return rs->value(column_);
    if (same_name(member, "Name"))
        return column.name;
    if (same_name(member, "Type"))
        return column.type;
    if (same_name(member, "DefinedSize"))
        return static_cast<std::int64_t>(column.defined_size);
    // Null or empty values report -1. VarWChar columns report the length of their text, and other
    // types report the defined size.
    if (same_name(member, "ActualSize")) {
        const Variant v = rs->value(column_);
        if (v.is_null() || v.is_empty())
            return -1;
        return static_cast<std::int64_t>(column.type == kFieldVarWChar ? v.to_text().size()
                                                                       : column.defined_size);
    }
    if (same_name(member, "Attributes"))
        return 0x60; // may be null, may be written
    unknown_member(member);
}

void FieldObject::put(std::string_view member, const Arguments&, const Variant& value) {
    if (!same_name(member, "Value"))
        unknown_member(member);
    // The first write on a row starts an edit, so it requires a writer.
    recordset()->write(column_, value);
}

Variant FieldsObject::call(std::string_view member, Arguments& args) {
    std::shared_ptr<RecordsetObject> rs = rs_.lock();
    if (!rs)
        throw Error("Object is no longer valid");
    const std::vector<Column>& columns = rs->columns();
    if (same_name(member, "Count"))
        return static_cast<std::int64_t>(columns.size());
    if (!same_name(member, "Item"))
        unknown_member(member);
    // Items are found by name, or by zero-based number when the key is not text; negative numbers
    // are not found.
    const Variant& key = argument(args, 0);
    std::size_t index = columns.size();
    if (key.kind() == VariantKind::kText) {
        // The loop does not stop at a match, so when several columns share a name, the last one
        // wins.
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (same_name(columns[i].name, key.to_text()))
                index = i;
    } else if (key.to_integer() >= 0) {
        index = static_cast<std::size_t>(key.to_integer());
    }
    if (index >= columns.size())
        throw Error("Item cannot be found in the collection corresponding to the requested name "
                    "or ordinal.");
    // The column count is only known here. Resizing keeps the cached entries, so each index
    // returns the same field object every time.
    fields_.resize(columns.size());
    if (!fields_[index])
        fields_[index] = std::make_shared<FieldObject>(rs_, static_cast<int>(index));
    return fields_[index];
}

} // namespace

// The recordset starts closed until Open loads its rows.
ObjectRef make_ado_recordset() {
    return std::make_shared<RecordsetObject>();
}

ObjectRef recordset_over(RowSet rows, ObjectRef connection) {
    // Created before take, which needs shared ownership in place for weak_from_this.
    auto rs = std::make_shared<RecordsetObject>();
    rs->take(std::move(rows), std::move(connection));
    return rs;
}

} // namespace automation
