#pragma once

#include "database/record_file_engine.h"

#include <filesystem>
#include <string>
#include <vector>

// Rewrites the barcode database in the order of one field: the engine sorts "data" into the
// sort file, and only a sort that succeeded, whole and closed, is renamed over the database.

namespace database {

enum class SortOutcome { kSorted, kNoField, kFailed };

struct SortRequest {
    std::string field_name; // empty: no field chosen
    bool ascending = true;
    std::string password;
    std::vector<std::filesystem::path> index_files;
};

// With "data" open, sorts it and leaves it open again under "data" with the code index
// current. A sort file left by an earlier run is removed first and never put in place.
SortOutcome sort_barcode_database(RecordFileEngine& engine,
                                  const std::filesystem::path& program_folder,
                                  const SortRequest& request);

} // namespace database
