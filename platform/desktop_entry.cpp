/*
 * Builds freedesktop desktop entry shortcuts. quote_exec_argument forms the Exec argument, and
 * escape_entry_value adds the entry's value escapes on top. create_shortcut puts them together and
 * writes the file through replace_file_durably, mode 0755 or 0644.
 */
#include "platform/desktop_entry.h"

namespace platform {

namespace {

// The characters of the Desktop Entry rules that an Exec argument may hold only quoted.
bool needs_quotes(std::string_view argument) {
    return argument.empty() ||
           argument.find_first_of(std::string_view(" \t\n\"'\\><~|&;$*?#()`")) !=
               std::string_view::npos;
}

} // namespace

std::string quote_exec_argument(std::string_view argument) {
    // Unquoted, only "%" changes: "100%" gives "100%%".
    if (!needs_quotes(argument)) {
        std::string plain;
        for (const char c : argument)
            plain += c == '%' ? std::string("%%") : std::string(1, c);
        return plain;
    }
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + '"';
}

std::string escape_entry_value(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::filesystem::path with_shortcut_extension(std::filesystem::path path) {
    if (path.extension() != ".desktop")
        path += ".desktop";
    return path;
}

std::optional<FileFailure> create_shortcut(std::filesystem::path path, const std::string& target,
                                           bool executable) {
    path = with_shortcut_extension(std::move(path));
    const std::string text =
        "[Desktop Entry]\nType=Application\nName=" + escape_entry_value(path.stem().string()) +
        "\nExec=" + escape_entry_value(quote_exec_argument(target)) + "\n";
    // The mode is masked by the umask in replace_file_durably.
    return replace_file_durably(path, text, executable ? 0755 : 0644);
}

} // namespace platform
