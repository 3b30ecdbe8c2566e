#pragma once

#include "platform/durable_files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Shortcuts as freedesktop desktop entries.

namespace platform {

// One argument of an Exec line by the Desktop Entry rules: quoted and escaped when it holds a
// reserved character, else as it is (readers that take the first word, such as xdg-mime,
// then find the program), "%" doubled either way.
std::string quote_exec_argument(std::string_view argument);
// A text value of a desktop entry with its escapes (\\, \n, \t, \r).
std::string escape_entry_value(std::string_view value);

// Makes `path` (".desktop" appended unless it ends so) start `target`; the shortcut's name is
// the file name without extension. Desktop shortcuts are made executable. The entry is put in
// place whole (replace_file_durably); the failure when it cannot be.
std::optional<FileFailure> create_shortcut(std::filesystem::path path, const std::string& target,
                                           bool executable);

// "x.desktop" stays, anything else gets ".desktop" appended.
std::filesystem::path with_shortcut_extension(std::filesystem::path path);

} // namespace platform
