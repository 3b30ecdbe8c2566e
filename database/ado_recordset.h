#pragma once

#include "database/select_builder.h"
#include "platform/automation/variant.h"

#include <optional>
#include <string>
#include <vector>

namespace database {

class AdoConnection;

// A field by name or, when no name is given, by 0-based index.
struct FieldKey {
    std::optional<std::string> name = std::nullopt;
    std::optional<int> index = std::nullopt;
};

// The program's ADO recordset: opens tables and statements, moves, reads and writes fields
// with typed conversions, finds, filters and saves, over an "ADODB.RecordSet" object.
// Copies share the objects they hold; failures show as false, 0 or empty results.
class AdoRecordset {
public:
    void recordset_init();
    // Lets go of the references without closing the recordset.
    void recordset_destroy();
    AdoRecordset recordset_copy() const { return *this; }
    bool recordset_set_connection(const AdoConnection& connection);
    void recordset_set_object(automation::ObjectRef object);
    AdoConnection recordset_get_connection();

    // Kind 1 (the default) opens SQL text, any other kind a table's rows.
    bool recordset_open(const std::string& source, std::optional<int> kind = {},
                        std::optional<int> cursor_type = {}, std::optional<int> lock_type = {});
    bool recordset_open_query(const SelectQuery& query);
    bool recordset_open_ordered(const std::string& table, const std::string& order_field,
                                std::optional<int> cursor_type = {},
                                std::optional<int> lock_type = {});
    bool recordset_open_where(const std::string& table, const std::string& condition,
                              std::optional<int> cursor_type = {},
                              std::optional<int> lock_type = {});
    bool recordset_close();
    bool recordset_add_new();
    bool recordset_update();
    bool recordset_delete(int affect);

    bool recordset_write_text(const FieldKey& key, const std::string& text);
    bool recordset_write_real(const FieldKey& key, double value);
    bool recordset_write_float(const FieldKey& key, float value);
    bool recordset_write_int(const FieldKey& key, int value);
    bool recordset_write_bool(const FieldKey& key, bool value);
    bool recordset_write_date(const FieldKey& key, automation::Date value);
    bool recordset_write_bytes(const FieldKey& key, const automation::Bytes& value);

    std::string recordset_read_text(const FieldKey& key);
    std::string recordset_read_variant_text(const FieldKey& key);
    double recordset_read_real(const FieldKey& key);
    float recordset_read_float(const FieldKey& key);
    int recordset_read_long(const FieldKey& key);
    bool recordset_read_bool(const FieldKey& key);
    automation::Date recordset_read_date(const FieldKey& key);
    automation::Bytes recordset_read_bytes(const FieldKey& key);

    bool recordset_save_xml(const std::string& file);
    bool recordset_save_adtg(const std::string& file);
    bool recordset_move_first();
    bool recordset_move_last();
    bool recordset_move_next();
    bool recordset_move_previous();
    bool recordset_move(int count, std::optional<int> start = {});

    std::string recordset_get_field_name(int index);
    int recordset_get_field_attributes(const FieldKey& key);
    int recordset_get_field_defined_size(const FieldKey& key);
    int recordset_get_field_actual_size(const FieldKey& key);
    int recordset_get_field_type(const FieldKey& key);
    bool recordset_field_missing(const FieldKey& key);

    bool recordset_find(const std::string& criteria, int direction);
    bool recordset_find_next();
    bool recordset_set_filter(const std::string& filter);

    bool recordset_is_open();
    int recordset_get_status();
    int recordset_get_record_count();
    int recordset_get_field_count();
    bool recordset_is_bof();
    bool recordset_is_eof();
    int recordset_get_position();
    int recordset_list_tables(std::vector<std::string>& names);

private:
    bool open_statement(const std::string& sql, std::optional<int> cursor_type,
                        std::optional<int> lock_type);
    // Fetches the Fields collection and the keyed field into the members; false without one.
    bool fetch_field(const FieldKey& key);
    bool write_value(const FieldKey& key, automation::Variant value);
    automation::Variant field_value(const FieldKey& key);
    int field_integer(const FieldKey& key, const char* property);
    bool move(const char* method);
    bool find_result(int direction);

    automation::ObjectRef object_;
    automation::ObjectRef fields_;
    automation::ObjectRef field_;
    automation::Variant scratch_;
    std::string find_criteria_;
    int find_direction_ = 1;
};

} // namespace database
