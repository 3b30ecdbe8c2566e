/*
 * Builds connection strings for Access, SQLite, Excel and SQL Server sources and opens them on one
 * automation connection object. The same object then runs SQL, transactions, property reads and
 * the table list. Most openers route through open_with or write_mode_and_open and judge success by
 * reading the object's State afterwards, not by the Open call's own outcome. Values spliced into
 * the strings go through connection_value so that separators inside them stay literal. The object
 * comes from connection_init or connection_set_object, and every other member calls on it.
 */
#include "database/ado_connection.h"

#include "database/ado_recordset.h"
#include "database/ado_values.h"
#include "platform/automation/connection_string.h"

#include <algorithm>
#include <cctype>

namespace database {
namespace {

using automation::call;
using automation::put;
using automation::Variant;

// Mode written before opening unless a caller gives its own; connection_open also takes
// kClientCursor as its default CursorLocation.
constexpr int kShareDenyNone = 16;
constexpr int kClientCursor = 3;
// Schema kind passed to OpenSchema for the table list; ado_recordset.cpp uses the same value.
constexpr int kSchemaTables = 20;

// A password inside single quotes, as the SQLite driver strings give it; one holding a
// single quote is quoted by the general rule instead.
std::string single_quoted(const std::string& value) {
    // Example: abc becomes 'abc', while a value holding a single quote, such as a'b, falls back to
    // the general quoting instead.
    if (value.find('\'') == std::string::npos)
        return "'" + value + "'";
    return automation::quoted_connection_value(value);
}

// Shared template for the ACE provider workbook formats, so header false yields HDR=no; the file
// is quoted, while version is inserted as given.
std::string ace_workbook_string(const std::string& file, const char* version, bool header) {
    return "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + connection_value(file) +
           ";Extended Properties=\"" + version + ";HDR=" + (header ? "yes" : "no") + ";IMEX=1;\"";
}

std::string access_odbc_string(const std::string& file, const std::string& password) {
    return "Driver={Microsoft Access Driver (*.mdb)};DBQ=" + connection_value(file) +
           ";Password=" + connection_value(password) + ";";
}

} // namespace

// Takes the text after the last dot anywhere in the string, so "Book.XLSX" gives "xlsx", "data"
// gives "data", and "dir.v2/file" gives "v2/file". Lower-casing goes through unsigned char so that
// bytes above 127 reach tolower in range.
std::string get_file_extension(const std::string& file) {
    const std::size_t dot = file.rfind('.');
    std::string extension = dot == std::string::npos ? file : file.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string connection_value(const std::string& value) {
    return automation::quoted_connection_value(value);
}

void AdoConnection::connection_init() {
    object_ = automation::create_object("ADODB.Connection");
}

void AdoConnection::connection_destroy() {
    // The close comes before the reset because copies share object_: the close reaches every copy,
    // while the reset only drops this reference.
    call(object_, "close");
    object_.reset();
}

// Success is judged by State after the call, not by any error the Open call recorded.
bool AdoConnection::open_with(const std::string& connection_string) {
    call(object_, "open", {connection_string});
    return connection_is_open();
}

bool AdoConnection::write_mode_and_open(const std::string& connection_string) {
    // Mode is written before Open so that this open uses share-deny-none.
    put(object_, "Mode", kShareDenyNone);
    return open_with(connection_string);
}

bool AdoConnection::connection_open(const std::string& connection_string, std::optional<int> mode,
                                    std::optional<int> cursor_location) {
    // Omitted arguments fall back to share-deny-none and a client-side cursor; both are written
    // before Open so that it applies them.
    put(object_, "Mode", mode.value_or(kShareDenyNone));
    put(object_, "CursorLocation", cursor_location.value_or(kClientCursor));
    call(object_, "Open", {connection_string});
    return connection_is_open();
}

bool AdoConnection::connection_open_access_odbc(const std::string& file,
                                                const std::string& password) {
    return write_mode_and_open(access_odbc_string(file, password));
}

// Unlike the other openers, this one leaves Mode and CursorLocation as they already are.
bool AdoConnection::connection_open_string(const std::string& connection_string) {
    call(object_, "Open", {connection_string});
    return connection_is_open();
}

bool AdoConnection::connection_open_access(const std::string& file, const std::string& password) {
    // Only .mdb files go through the Access ODBC driver; every other extension takes the ACE OLE
    // DB provider, with the password given as the Jet database password.
    if (get_file_extension(file) == "mdb")
        return write_mode_and_open(access_odbc_string(file, password));
    return write_mode_and_open(
        "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + connection_value(file) +
        ";Jet OLEDB:Database Password=" + connection_value(password) + ";");
}

bool AdoConnection::connection_open_sqlite(const std::string& file, const std::string& password) {
    // Mode is left untouched here; the password is quoted by single_quoted, and the file by the
    // general rule.
    return open_with(
        "Provider=MSDASQL.1;Extended Properties=Driver={SQLite3 ODBC Driver};Database=" +
        connection_value(file) + ";PWD=" + single_quoted(password) + ";");
}

bool AdoConnection::connection_open_excel(const std::string& file, std::optional<bool> header_row) {
    // Mode is written even when the extension matches none of the branches below.
    put(object_, "Mode", kShareDenyNone);
    const std::string extension = get_file_extension(file);
    const bool header = header_row.value_or(true);
    // The xls branch uses the Jet 4.0 provider with a fixed HDR=Yes in its properties.
    if (extension == "xls")
        return open_with("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + connection_value(file) +
                         ";Extended Properties='Excel 8.0;HDR=Yes';");
    if (extension == "xlsb")
        return open_with(ace_workbook_string(file, "Excel 12.0", header));
    if (extension == "xlsx")
        return open_with(ace_workbook_string(file, "Excel 12.0 Xml", header));
    if (extension == "xlsm")
        return open_with(ace_workbook_string(file, "Excel 12.0 Macro", header));
    // Any other extension opens nothing and returns whatever State the connection already has.
    return connection_is_open();
}

bool AdoConnection::connection_open_sql_server_odbc(const std::string& server,
                                                    const std::string& database,
                                                    const std::string& user,
                                                    const std::string& password) {
    return open_with("driver={sql server};server=" + connection_value(server) +
                     ";database=" + connection_value(database) + ";uid=" + connection_value(user) +
                     ";pwd=" + connection_value(password));
}

bool AdoConnection::connection_open_sql_server(const std::string& server,
                                               const std::string& database, const std::string& user,
                                               const std::string& password) {
    return open_with("Provider=sqloledb;Data Source=" + connection_value(server) +
                     ";Initial Catalog=" + connection_value(database) + ";User Id=" +
                     connection_value(user) + ";Password=" + connection_value(password));
}

// True means State reads as closed afterwards, whatever the close call itself reported.
bool AdoConnection::connection_close() {
    call(object_, "close");
    return !connection_is_open();
}

bool AdoConnection::connection_execute(const std::string& sql, int& records_affected) {
    // Execute fills the second argument with the affected-row count, and it is read back from args
    // after the call, so the slot has to stay inside args.
    automation::Arguments args{sql, Variant(0)};
    const Variant result = call(object_, "Execute", args);
    // records_affected is left unchanged when the call recorded an error; for example, a count of
    // 3.0 becomes 3. The return value reports only whether the connection is still open.
    if (no_error())
        records_affected = saturating_int(args[1].to_real());
    return connection_is_open();
}

AdoRecordset AdoConnection::connection_execute_query(const std::string& sql) {
    // local gets a fresh recordset object first; recordset_set_object closes it and swaps in
    // Execute's result when that result is an object, otherwise the caller receives the fresh,
    // unopened recordset.
    AdoRecordset local;
    local.recordset_init();
    if (automation::ObjectRef result = object_of(call(object_, "Execute", {sql})))
        local.recordset_set_object(std::move(result));
    // The copy shares the objects, and recordset_destroy only drops local's references, so the
    // returned recordset stays usable.
    AdoRecordset copy = local.recordset_copy();
    local.recordset_destroy();
    return copy;
}

// A property that cannot be read comes back as 0 through read_real.
int AdoConnection::read_integer(const char* property) {
    return saturating_int(read_real(object_, property));
}

int AdoConnection::connection_get_mode() {
    return read_integer("Mode");
}

bool AdoConnection::connection_set_mode(int mode) {
    return put(object_, "Mode", mode);
}

int AdoConnection::connection_get_cursor_location() {
    return read_integer("CursorLocation");
}

bool AdoConnection::connection_set_cursor_location(int location) {
    return put(object_, "CursorLocation", location);
}

int AdoConnection::connection_get_timeout(std::optional<bool> command) {
    // Without the flag, or when it is false, the connection timeout is read rather than the
    // command timeout.
    return read_integer(command.value_or(false) ? "CommandTimeout" : "ConnectionTimeout");
}

bool AdoConnection::connection_set_timeout(int seconds, std::optional<bool> command) {
    return put(object_, command.value_or(false) ? "CommandTimeout" : "ConnectionTimeout", seconds);
}

int AdoConnection::connection_begin_transaction() {
    // The BeginTrans result is returned as an int; a result with no numeric form yields 0 through
    // real_of.
    return saturating_int(real_of(call(object_, "BeginTrans")));
}

bool AdoConnection::connection_commit_transaction() {
    call(object_, "CommitTrans");
    return no_error();
}

bool AdoConnection::connection_rollback_transaction() {
    call(object_, "RollbackTrans");
    return no_error();
}

std::string AdoConnection::connection_get_last_error() {
    // Returns the description of the last entry in Errors. With an empty collection the index
    // asked for is -1, and unless an object comes back for it the result is empty text.
    const automation::ObjectRef errors = object_of(call(object_, "Errors"));
    const int count = saturating_int(read_real(errors, "Count"));
    const automation::ObjectRef last = object_of(call(errors, "Item", {count - 1}));
    return last ? text_of(call(last, "Description")) : "";
}

bool AdoConnection::connection_is_open() {
    return state_is_open(object_);
}

std::string AdoConnection::connection_get_provider() {
    return text_of(call(object_, "Provider"));
}

std::string AdoConnection::connection_get_version() {
    return text_of(call(object_, "Version"));
}

int AdoConnection::connection_list_tables(std::vector<std::string>& names,
                                          std::optional<bool> system_tables) {
    // names is cleared first, so the result counts only the tables found by this call.
    names.clear();
    // When OpenSchema returns no object, the result is 0 with an empty names.
    automation::ObjectRef schema_object = object_of(call(object_, "OpenSchema", {kSchemaTables}));
    if (!schema_object)
        return 0;
    AdoRecordset schema;
    schema.recordset_set_object(std::move(schema_object));
    schema.recordset_move_first();
    while (!schema.recordset_is_eof()) {
        const std::string type = schema.recordset_read_text({.name = "TABLE_TYPE"});
        // recordset_read_text also returns empty text when the field cannot be fetched, so this
        // check ends the loop once rows stop yielding a type.
        if (type.empty())
            break;
        // Only TABLE rows are kept, plus SYSTEM TABLE rows when system_tables is true; rows of any
        // other type are skipped.
        if (type == "TABLE" || (type == "SYSTEM TABLE" && system_tables.value_or(false)))
            names.push_back(schema.recordset_read_text({.name = "TABLE_NAME"}));
        schema.recordset_move_next();
    }
    // Drops the schema references; the schema recordset is not closed here.
    schema.recordset_destroy();
    return static_cast<int>(names.size());
}

} // namespace database
