#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The OLE2 compound file that holds an Excel 97-2003 workbook, written and read through
// libgsf (512-byte sectors). Only the "Workbook" stream is kept; the summary streams are left
// out.

namespace workbook {

// Writes a compound file holding one stream; false with a reason when it cannot.
bool write_compound_stream(const std::filesystem::path& file, const std::string& stream_name,
                           const std::string& bytes, std::string& error);

// The bytes of one stream of a compound file; none with a reason when the file is missing,
// not a compound file, damaged (libgsf checks its sector chains) or lacks the stream.
std::optional<std::string> read_compound_stream(const std::filesystem::path& file,
                                                const std::string& stream_name, std::string& error);

} // namespace workbook
