#pragma once

#include "platform/durable_files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Document types as XDG associations: a MIME package, a desktop entry for the program with its
// MimeType, and the default in mimeapps.list. Every file is put in place whole
// (replace_file_durably); mimeapps.list, which holds other programs' entries too, keeps every
// byte but the line of the type.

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
// Writes the MIME package, the program's entry and the default; the first file that fails.
std::optional<FileFailure> associate_file_type(const FileTypeAssociation& type);
// A second program entry for the type, offered beside the default: `arguments` go before %f.
std::optional<FileFailure> add_file_type_action(const std::string& prog_id, const std::string& name,
                                                const std::string& program,
                                                const std::string& arguments);
// Rebuilds the MIME and desktop caches through the desktop layer, waiting for them; false when
// a cache could not be made (a tool failed, or left its cache empty as it does on a full disk).
bool refresh_file_type_caches();

std::filesystem::path mime_package_file(const std::string& prog_id);
std::filesystem::path file_type_entry_file(const std::string& prog_id);
std::filesystem::path file_type_action_file(const std::string& prog_id);
std::filesystem::path default_applications_file();

} // namespace platform
