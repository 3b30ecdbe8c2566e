/*
 * Wraps one automation recordset object: opening SQL or table sources, moving the cursor, reading
 * and writing fields with typed conversions, finding, filtering and saving. Field access goes
 * through fetch_field, which fetches the Fields collection and the keyed field again into fields_
 * and field_ on each lookup; readers then work from field_. scratch_ holds the latest argument or
 * result passed through the object. Reads and property getters report failure as false, 0 or empty
 * values through the ado_values helpers and the catches here.
 */
#include "database/ado_recordset.h"

#include "database/ado_connection.h"
#include "database/ado_values.h"
#include "platform/automation/error.h"

#include <cmath>

namespace database {
namespace {

using automation::call;
using automation::put;
using automation::Variant;
using automation::VariantKind;

// Defaults: kind kSqlText opens source as SQL text, and the keyset cursor and optimistic lock
// apply when the caller gives none.
constexpr int kSqlText = 1;
constexpr int kKeysetCursor = 1;
constexpr int kOptimisticLock = 3;
// Format codes passed to Save by the two save methods.
constexpr int kSaveAdtg = 0;
constexpr int kSaveXml = 1;
// Move counts from the first row unless the caller names another start.
constexpr int kStartFirst = 1;
// Search directions that find_result understands; any other value makes a find report false.
constexpr int kForward = 1;
constexpr int kBackward = -1;
constexpr int kSchemaTables = 20;
// Field type whose values are narrowed to float before becoming text.
constexpr int kSingle = 4;

// Field type codes that recordset_read_text treats as text.
bool is_text_type(int type) {
    return type == 8 || type == 130 || type == 200 || type == 202;
}

// A name, when present, wins over an index; with neither set, the key is index 0.
Variant key_variant(const FieldKey& key) {
    if (key.name)
        return *key.name;
    return key.index.value_or(0);
}

} // namespace

void AdoRecordset::recordset_init() {
    object_ = automation::create_object("ADODB.RecordSet");
}

// Drops references only; the recordset is not closed, so copies keep working with it.
void AdoRecordset::recordset_destroy() {
    object_.reset();
    fields_.reset();
    field_.reset();
    scratch_ = Variant();
}

bool AdoRecordset::recordset_set_connection(const AdoConnection& connection) {
    // The connection's object passes through scratch_ into ActiveConnection, and the result of
    // that put is returned.
    scratch_ = connection.connection_get_object();
    return put(object_, "ActiveConnection", scratch_);
}

void AdoRecordset::recordset_set_object(automation::ObjectRef object) {
    // The current object is closed and dropped only when a replacement is given; passing null just
    // clears object_ without closing it.
    if (object) {
        call(object_, "Close");
        object_.reset();
    }
    object_ = std::move(object);
}

AdoConnection AdoRecordset::recordset_get_connection() {
    // The returned connection always gets its own new object first, which the recordset's
    // ActiveConnection replaces when that property yields an object.
    AdoConnection connection;
    connection.connection_init();
    scratch_ = call(object_, "ActiveConnection");
    if (automation::ObjectRef active = object_of(scratch_))
        connection.connection_set_object(std::move(active));
    return connection;
}

bool AdoRecordset::open_statement(const std::string& sql, std::optional<int> cursor_type,
                                  std::optional<int> lock_type) {
    scratch_ = sql;
    // The second Open argument is left empty; the cursor and lock default to keyset and
    // optimistic.
    call(object_, "Open",
         {scratch_, Variant(), cursor_type.value_or(kKeysetCursor),
          lock_type.value_or(kOptimisticLock)});
    // True when the layer recorded no error for Open.
    return no_error();
}

bool AdoRecordset::recordset_open(const std::string& source, std::optional<int> kind,
                                  std::optional<int> cursor_type, std::optional<int> lock_type) {
    const bool sql = kind.value_or(kSqlText) == kSqlText;
    // Any kind other than kSqlText treats source as a table name: kind 2 with Orders opens "select
    // * from Orders".
    return open_statement(sql ? source : "select * from " + source, cursor_type, lock_type);
}

bool AdoRecordset::recordset_open_query(const SelectQuery& query) {
    return open_statement(build_select(query), std::nullopt, std::nullopt);
}

bool AdoRecordset::recordset_open_ordered(const std::string& table, const std::string& order_field,
                                          std::optional<int> cursor_type,
                                          std::optional<int> lock_type) {
    // Table and order field go into the SQL as given, without quoting; success is judged by State,
    // not by the error result of the open.
    open_statement("select * from " + table + " order by " + order_field, cursor_type, lock_type);
    return recordset_is_open();
}

bool AdoRecordset::recordset_open_where(const std::string& table, const std::string& condition,
                                        std::optional<int> cursor_type,
                                        std::optional<int> lock_type) {
    // Table and condition go into the SQL as given, without quoting; as above, success is judged
    // by State.
    open_statement("select * from " + table + " where " + condition, cursor_type, lock_type);
    return recordset_is_open();
}

bool AdoRecordset::recordset_close() {
    call(object_, "Close");
    return no_error();
}

bool AdoRecordset::recordset_add_new() {
    call(object_, "AddNew");
    return no_error();
}

bool AdoRecordset::recordset_update() {
    call(object_, "Update");
    return no_error();
}

// affect is passed straight to Delete as its only argument.
bool AdoRecordset::recordset_delete(int affect) {
    call(object_, "Delete", {affect});
    return no_error();
}

bool AdoRecordset::fetch_field(const FieldKey& key) {
    fields_ = object_of(call(object_, "Fields"));
    scratch_ = key_variant(key);
    field_ = object_of(call(fields_, "Item", {scratch_}));
    return field_ != nullptr;
}

bool AdoRecordset::write_value(const FieldKey& key, Variant value) {
    // When the key names no field, the result is false and nothing is written.
    if (!fetch_field(key))
        return false;
    scratch_ = std::move(value);
    return put(field_, "Value", scratch_);
}

bool AdoRecordset::recordset_write_text(const FieldKey& key, const std::string& text) {
    return write_value(key, text);
}

bool AdoRecordset::recordset_write_real(const FieldKey& key, double value) {
    return write_value(key, value);
}

bool AdoRecordset::recordset_write_float(const FieldKey& key, float value) {
    return write_value(key, value);
}

bool AdoRecordset::recordset_write_int(const FieldKey& key, int value) {
    return write_value(key, value);
}

bool AdoRecordset::recordset_write_bool(const FieldKey& key, bool value) {
    return write_value(key, value);
}

bool AdoRecordset::recordset_write_date(const FieldKey& key, automation::Date value) {
    return write_value(key, value);
}

bool AdoRecordset::recordset_write_bytes(const FieldKey& key, const automation::Bytes& value) {
    return write_value(key, value);
}

Variant AdoRecordset::field_value(const FieldKey& key) {
    if (!fetch_field(key))
        return Variant();
    return call(field_, "Value");
}

std::string AdoRecordset::recordset_read_text(const FieldKey& key) {
    // field_value leaves field_ null when the key names no field, and this check catches that
    // case.
    const Variant value = field_value(key);
    if (!field_)
        return "";
    const int type = saturating_int(read_real(field_, "Type"));
    // Text values, and fields whose type is a text type, are read again from Value and converted
    // to text.
    if (value.kind() == VariantKind::kText || is_text_type(type))
        return text_of(call(field_, "Value"));
    // Empty, null and object values all read as empty text.
    if (value.is_empty() || value.is_null() || object_of(value))
        return "";
    // Values of the single type are narrowed to float before conversion, so the text shows float
    // precision.
    if (type == kSingle)
        return text_of(static_cast<float>(real_of(value)));
    return text_of(value);
}

std::string AdoRecordset::recordset_read_variant_text(const FieldKey& key) {
    // Converts whatever Value holds, without the type handling of recordset_read_text.
    return text_of(field_value(key));
}

double AdoRecordset::recordset_read_real(const FieldKey& key) {
    return real_of(field_value(key));
}

float AdoRecordset::recordset_read_float(const FieldKey& key) {
    return static_cast<float>(real_of(field_value(key)));
}

// Truncated and saturated: 3.9 gives 3, and values beyond the int range clamp to its ends.
int AdoRecordset::recordset_read_long(const FieldKey& key) {
    return saturating_int(real_of(field_value(key)));
}

bool AdoRecordset::recordset_read_bool(const FieldKey& key) {
    // A value with no logical form reads as false instead of raising the layer's error.
    try {
        return field_value(key).to_logic();
    } catch (const automation::Error&) {
        return false;
    }
}

automation::Date AdoRecordset::recordset_read_date(const FieldKey& key) {
    try {
        // A value with no date form reads as a default Date instead of raising the layer's error.
        return field_value(key).to_date();
    } catch (const automation::Error&) {
        return {};
    }
}

automation::Bytes AdoRecordset::recordset_read_bytes(const FieldKey& key) {
    try {
        return field_value(key).to_bytes();
    } catch (const automation::Error&) {
        return {};
    }
}

bool AdoRecordset::recordset_save_xml(const std::string& file) {
    // Writes the recordset to file in XML format; true when the layer recorded no error.
    call(object_, "Save", {file, kSaveXml});
    return no_error();
}

bool AdoRecordset::recordset_save_adtg(const std::string& file) {
    call(object_, "Save", {file, kSaveAdtg});
    return no_error();
}

bool AdoRecordset::move(const char* method) {
    call(object_, method);
    return no_error();
}

bool AdoRecordset::recordset_move_first() {
    return move("MoveFirst");
}

bool AdoRecordset::recordset_move_last() {
    return move("MoveLast");
}

bool AdoRecordset::recordset_move_next() {
    return move("MoveNext");
}

bool AdoRecordset::recordset_move_previous() {
    return move("MovePrevious");
}

// Moves count rows from start; without start the count runs from the first row.
bool AdoRecordset::recordset_move(int count, std::optional<int> start) {
    call(object_, "Move", {count, start.value_or(kStartFirst)});
    return no_error();
}

std::string AdoRecordset::recordset_get_field_name(int index) {
    // Lookup by index only; empty text when no field comes back for that index.
    if (!fetch_field({.index = index}))
        return "";
    return text_of(call(field_, "name"));
}

int AdoRecordset::field_integer(const FieldKey& key, const char* property) {
    // A missing field reads as 0, as an unreadable property does.
    if (!fetch_field(key))
        return 0;
    return saturating_int(read_real(field_, property));
}

int AdoRecordset::recordset_get_field_attributes(const FieldKey& key) {
    return field_integer(key, "Attributes");
}

int AdoRecordset::recordset_get_field_defined_size(const FieldKey& key) {
    return field_integer(key, "DefinedSize");
}

int AdoRecordset::recordset_get_field_actual_size(const FieldKey& key) {
    return field_integer(key, "ActualSize");
}

int AdoRecordset::recordset_get_field_type(const FieldKey& key) {
    return field_integer(key, "Type");
}

bool AdoRecordset::recordset_field_missing(const FieldKey& key) {
    // True when the key finds no field; fields_ and field_ change just as with any other lookup.
    return !fetch_field(key);
}

bool AdoRecordset::find_result(int direction) {
    // Forward: a match leaves the cursor before EOF; backward: a match leaves it after BOF. Other
    // directions report false whatever Find did.
    if (direction == kForward)
        return !recordset_is_eof();
    if (direction == kBackward)
        return !recordset_is_bof();
    return false;
}

bool AdoRecordset::recordset_find(const std::string& criteria, int direction) {
    // Criteria and direction are stored so that recordset_find_next can repeat the search.
    find_criteria_ = criteria;
    find_direction_ = direction;
    // A skip of 0 tests the current row first.
    call(object_, "Find", {criteria, 0, direction});
    return find_result(direction);
}

bool AdoRecordset::recordset_find_next() {
    // A skip of 1 moves past the current match. Before any recordset_find, the stored criteria are
    // empty and the direction is forward.
    call(object_, "Find", {find_criteria_, 1, find_direction_});
    return find_result(find_direction_);
}

bool AdoRecordset::recordset_set_filter(const std::string& filter) {
    scratch_ = filter;
    return put(object_, "Filter", scratch_);
}

bool AdoRecordset::recordset_is_open() {
    return state_is_open(object_);
}

int AdoRecordset::recordset_get_status() {
    return saturating_int(read_real(object_, "Status"));
}

int AdoRecordset::recordset_get_record_count() {
    return saturating_int(read_real(object_, "RecordCount"));
}

int AdoRecordset::recordset_get_field_count() {
    // Replaces fields_ with a freshly fetched collection before reading its Count.
    fields_ = object_of(call(object_, "Fields"));
    return saturating_int(read_real(fields_, "Count"));
}

bool AdoRecordset::recordset_is_bof() {
    const Variant bof = call(object_, "BOF");
    // A failed read counts as not at BOF, as does a BOF value of 0.
    return no_error() && real_of(bof) != 0;
}

bool AdoRecordset::recordset_is_eof() {
    // A failed read counts as not at EOF, so loops over recordset_is_eof need another exit, as
    // connection_list_tables has.
    const Variant eof = call(object_, "EOF");
    return no_error() && real_of(eof) != 0;
}

int AdoRecordset::recordset_get_position() {
    return saturating_int(read_real(object_, "AbsolutePosition"));
}

int AdoRecordset::recordset_list_tables(std::vector<std::string>& names) {
    // The schema recordset is held in fields_, replacing any Fields collection kept there.
    fields_ = object_of(call(object_, "OpenSchema", {kSchemaTables}));
    call(fields_, "MoveFirst");
    // The loop ends at EOF, on any recorded error, or on a null TABLE_NAME; unlike the
    // connection's list, every table type is kept.
    while (true) {
        const Variant eof = call(fields_, "EOF");
        if (!no_error() || real_of(eof) != 0)
            break;
        const automation::ObjectRef columns = object_of(call(fields_, "Fields"));
        const automation::ObjectRef table_name = object_of(call(columns, "Item", {"TABLE_NAME"}));
        const Variant name = call(table_name, "Value");
        if (!no_error() || name.is_null())
            break;
        names.push_back(text_of(name));
        call(fields_, "MoveNext");
    }
    // names is not cleared, so the count includes any entries it held before the call.
    return static_cast<int>(names.size());
}

} // namespace database
