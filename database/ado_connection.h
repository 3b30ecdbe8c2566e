#pragma once

#include "platform/automation/variant.h"

#include <optional>
#include <string>
#include <vector>

namespace database {

class AdoRecordset;

// The program's ADO connection: ready-made connection strings, SQL execution, transactions
// and table lists over an "ADODB.Connection" object. Copies share the object; failures show
// as false, 0 or empty results, with the reason in connection_get_last_error().
class AdoConnection {
public:
    void connection_init();
    // Closes the connection (for every copy) and lets go of this reference.
    void connection_destroy();
    AdoConnection connection_copy() const { return *this; }

    bool connection_open(const std::string& connection_string, std::optional<int> mode = {},
                         std::optional<int> cursor_location = {});
    bool connection_open_access_odbc(const std::string& file, const std::string& password);
    bool connection_open_string(const std::string& connection_string);
    bool connection_open_access(const std::string& file, const std::string& password);
    bool connection_open_sqlite(const std::string& file, const std::string& password);
    bool connection_open_excel(const std::string& file, std::optional<bool> header_row = {});
    bool connection_open_sql_server_odbc(const std::string& server, const std::string& database,
                                         const std::string& user, const std::string& password);
    bool connection_open_sql_server(const std::string& server, const std::string& database,
                                    const std::string& user, const std::string& password);
    bool connection_close();
    bool connection_execute(const std::string& sql, int& records_affected);
    AdoRecordset connection_execute_query(const std::string& sql);

    int connection_get_mode();
    bool connection_set_mode(int mode);
    int connection_get_cursor_location();
    bool connection_set_cursor_location(int location);
    int connection_get_timeout(std::optional<bool> command = {});
    bool connection_set_timeout(int seconds, std::optional<bool> command = {});

    int connection_begin_transaction();
    bool connection_commit_transaction();
    bool connection_rollback_transaction();

    std::string connection_get_last_error();
    bool connection_is_open();
    std::string connection_get_provider();
    std::string connection_get_version();
    automation::ObjectRef connection_get_object() const { return object_; }
    void connection_set_object(automation::ObjectRef object) { object_ = std::move(object); }
    int connection_list_tables(std::vector<std::string>& names,
                               std::optional<bool> system_tables = {});

private:
    bool open_with(const std::string& connection_string);
    bool write_mode_and_open(const std::string& connection_string);
    int read_integer(const char* property);

    automation::ObjectRef object_;
};

// The lower-cased text after the last "." of a file name; the whole name without a ".".
std::string get_file_extension(const std::string& file);

// A value for a connection string, quoted when it holds ";", a quote or outer blanks.
std::string connection_value(const std::string& value);

} // namespace database
