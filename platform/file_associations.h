#pragma once

#include <filesystem>
#include <string>

// Document types as XDG associations: a MIME package, a desktop entry for the program with its
// MimeType, and the default in mimeapps.list.

namespace platform {

struct FileTypeAssociation {
    std::string extension; // without the dot
    std::string program;
    std::string icon;
    std::string prog_id;
    std::string description;
};

// "application/x-" + ProgID with "." as "-".
std::string mime_type_of(const std::string& prog_id);
// Writes the MIME package, the program's entry and the default; false when a file fails.
bool associate_file_type(const FileTypeAssociation& type);
// A second program entry for the type, offered beside the default: `arguments` go before %f.
bool add_file_type_action(const std::string& prog_id, const std::string& name,
                          const std::string& program, const std::string& arguments);
// Rebuilds the MIME and desktop caches through the desktop layer, without waiting.
void refresh_file_type_caches();

std::filesystem::path mime_package_file(const std::string& prog_id);
std::filesystem::path file_type_entry_file(const std::string& prog_id);

} // namespace platform
