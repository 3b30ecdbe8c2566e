#pragma once

#include "database/record_file_engine.h"

#include <string>
#include <string_view>
#include <vector>

// Reading fields whose type the reader knows; a missing record or field, or another stored
// type, is an internal consistency failure.

namespace database {

std::string read_text_field(RecordFileEngine& engine, int position);
bool read_logic_field(RecordFileEngine& engine, int position);

// The fields of the current record, read without copies: the texts stay valid until the
// engine moves or changes a record.
class CurrentRecord {
public:
    explicit CurrentRecord(RecordFileEngine& engine) : values_(engine.current_values()) {}
    std::string_view text(int position) const;
    bool logic(int position) const;

private:
    const std::vector<FieldValue>* values_;
};

} // namespace database
