#pragma once

#include <filesystem>
#include <optional>
#include <string>

// An index file (.enx) names one index and the field that is its key.

namespace database {

struct IndexFile {
    std::string index_name;
    std::string key_field;
};

// nullopt when the file is missing or not an index file.
std::optional<IndexFile> read_index_file(const std::filesystem::path& file);
// Writes through a temporary file, so an existing index file is replaced whole or not at all.
bool write_index_file(const std::filesystem::path& file, const IndexFile& index);

} // namespace database
