#pragma once

#include "platform/automation/connection_string.h"
#include "platform/automation/variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What stands behind an ADO connection: a data source reached by its connection string.

namespace automation {

// ADO field types by number.
enum FieldType : int {
    kFieldInteger = 3,
    kFieldSingle = 4,
    kFieldDouble = 5,
    kFieldDate = 7,
    kFieldBoolean = 11,
    kFieldVarWChar = 202,
    kFieldLongVarBinary = 205,
};

struct Column {
    std::string name;
    int type = kFieldVarWChar;
    long defined_size = 255;
};

// Writes the changes of an updatable row set back to its source. Keys name the rows.
class RowWriter {
public:
    virtual ~RowWriter() = default;
    // Stores a new row and returns its key.
    virtual std::int64_t insert(const std::vector<Variant>& values) = 0;
    virtual void update(std::int64_t key, const std::vector<int>& columns,
                        const std::vector<Variant>& values) = 0;
    virtual void remove(std::int64_t key) = 0;
    // Brings what was written to the file; called when the recordset closes or ends.
    virtual void finish() {}
    // False when no further row may be added (a full sheet).
    virtual bool can_add(std::size_t rows) const { return true; }
};

struct RowSet {
    std::vector<Column> columns;
    std::vector<std::vector<Variant>> rows;
    std::vector<std::int64_t> keys;    // one a row when `writer` is set
    std::unique_ptr<RowWriter> writer; // null: read-only
};

// One open connection to a data source. Members throw automation::Error to fail.
class Provider {
public:
    virtual ~Provider() = default;
    virtual std::string name() const = 0;
    virtual std::string version() const = 0;
    // Runs a statement; a row set when it yields rows, and the count of changed records.
    virtual RowSet run(const std::string& sql, std::int64_t& affected) = 0;
    // The tables and views: rows of TABLE_NAME and TABLE_TYPE.
    virtual RowSet tables() = 0;
    // Transactions; nesting levels start at 1.
    virtual int begin_transaction() = 0;
    virtual void commit_transaction() = 0;
    virtual void rollback_transaction() = 0;
    // Writes what is pending and lets go of the source.
    virtual void close() = 0;
};

// Opens the provider that a connection string names; null when the string is not of that
// provider. Throws automation::Error when the provider fails to open its source.
using ProviderOpener = std::function<std::unique_ptr<Provider>(const std::string& text)>;

// The provider for a connection string; throws automation::Error when none is available.
std::unique_ptr<Provider> open_provider(const std::string& connection_string);

// Puts an opener in front of the built-in ones for the lifetime of the object (tests).
class ScopedProvider {
public:
    explicit ScopedProvider(ProviderOpener opener);
    ~ScopedProvider();
    ScopedProvider(const ScopedProvider&) = delete;
    ScopedProvider& operator=(const ScopedProvider&) = delete;
};

// The row set of a schema: columns TABLE_NAME and TABLE_TYPE.
RowSet table_schema(const std::vector<std::pair<std::string, std::string>>& name_and_type);

} // namespace automation
