/*
 * Reads and writes the small text file that names an index and its key field: a signature line,
 * then an "index=" line and a "key=" line, and nothing more.
 */
#include "database/index_file.h"

#include "platform/durable_files.h"
#include "platform/owner_only_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace database {
namespace {

constexpr const char* kSignature = "ENX 1";
constexpr const char* kIndexKey = "index=";
constexpr const char* kFieldKey = "key=";

std::optional<std::string> value_after(const std::string& line, std::string_view key) {
    // A line that does not start with the key, or has nothing after it, gives no value, so a bare
    // "index=" is refused.
    if (line.rfind(key, 0) != 0 || line.size() == key.size())
        return std::nullopt;
    return line.substr(key.size());
}

} // namespace

std::optional<IndexFile> read_index_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string signature, index_line, field_line, rest;
    // A missing line, another signature, or any line after the third, even an empty one, makes the
    // file invalid.
    if (!std::getline(in, signature) || signature != kSignature || !std::getline(in, index_line) ||
        !std::getline(in, field_line) || std::getline(in, rest))
        return std::nullopt;
    auto index_name = value_after(index_line, kIndexKey);
    auto key_field = value_after(field_line, kFieldKey);
    if (!index_name || !key_field)
        return std::nullopt;
    return IndexFile{*index_name, *key_field};
}

bool write_index_file(const std::filesystem::path& file, const IndexFile& index) {
    // Empty or multi-line values are refused, since they could not be read back as one line each.
    if (index.index_name.empty() || index.key_field.empty() ||
        index.index_name.find('\n') != std::string::npos ||
        index.key_field.find('\n') != std::string::npos)
        return false;
    std::filesystem::path partial = file;
    partial += ".part";
    // The temporary file is made owner-only before anything is written to it.
    if (!platform::make_owner_only_file(partial))
        return false;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << kSignature << '\n'
            << kIndexKey << index.index_name << '\n'
            << kFieldKey << index.key_field << '\n';
        if (!out.flush())
            return false;
    }
    std::error_code error;
    if (platform::rename_durably(partial, file, error))
        return true;
    // A failed rename removes the temporary file and leaves the old index file untouched.
    std::filesystem::remove(partial, error);
    return false;
}

} // namespace database
