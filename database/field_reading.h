#pragma once

#include "database/record_file_engine.h"

#include <string>

// Reading fields whose type the reader knows; another stored type is an internal
// consistency failure.

namespace database {

std::string read_text_field(RecordFileEngine& engine, int position);
bool read_logic_field(RecordFileEngine& engine, int position);

} // namespace database
