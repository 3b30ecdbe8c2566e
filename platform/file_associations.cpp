/*
 * Registers a document type with the desktop by writing a MIME package, a desktop entry that names
 * the type, and a default line in the user's mimeapps.list, each through replace_file_durably.
 * associate_file_type writes them in that order and stops at the first failure, so a later file is
 * written only once the earlier ones are in place. mimeapps.list is read, edited line by line
 * inside its [Default Applications] group, and written back only when its text changed.
 * refresh_file_type_caches runs the external tools that rebuild the caches from these files.
 */
#include "platform/file_associations.h"

#include "platform/desktop.h"
#include "platform/desktop_entry.h"
#include "platform/folders.h"
#include "platform/xml_text.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// A folder that could not be made is not reported here; it shows up as the failure of
// replace_file_durably. 0644, less the umask, is passed so the new file does not take the mode of
// the file it replaces.
std::optional<FileFailure> write_text_file(const std::filesystem::path& file,
                                           const std::string& text) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    return replace_file_durably(file, text, 0644);
}

// Name, Exec and Icon go through escape_entry_value, while MimeType is written as is with its
// closing ';'.
std::string entry_text(const std::string& name, const std::string& exec, const std::string& icon,
                       const std::string& mime_type) {
    std::string text = "[Desktop Entry]\nType=Application\nName=" + escape_entry_value(name) +
                       "\nExec=" + escape_entry_value(exec) + "\n";
    if (!icon.empty())
        text += "Icon=" + escape_entry_value(icon) + "\n";
    return text + "MimeType=" + mime_type + ";\nNoDisplay=true\n";
}

// The lines of a text, each with its line end; a last line without one stays so.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        // For "a\nb", the first pass finds '\n' at 1, so end is 2 and the line is "a\n". The
        // second finds none, so end is the size, 3, and "b" is kept without a line end.
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string without_line_end(const std::string& line) {
    std::string text = line;
    // Strips '\r' as well, so a group header with Windows line ends still matches.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Sets "type=entry" in the [Default Applications] group, keeping every other byte.
std::optional<FileFailure> set_default_application(const std::string& mime_type,
                                                   const std::string& entry) {
    const std::filesystem::path file = default_applications_file();
    std::string text;
    bool missing = false;
    // A missing file counts as empty text; any other read failure stops before anything is
    // written.
    if (!read_file_bytes(file, text, missing) && !missing)
        return FileFailure{file};
    std::vector<std::string> lines = lines_of(text);
    // A last line without a line end gets one, so a line inserted after it starts on a line of its
    // own.
    if (!lines.empty() && lines.back().back() != '\n')
        lines.back() += '\n';
    const auto is_group = [](const std::string& l) { return !l.empty() && l.front() == '['; };
    auto start = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return without_line_end(l) == "[Default Applications]";
    });
    // Without the group, it is appended at the end of the file and the new line goes just below
    // it.
    if (start == lines.end())
        start = lines.insert(lines.end(), "[Default Applications]\n");
    // The group runs until the next line that starts with '['. A line is matched by its "type="
    // prefix, so "application/x-a=" does not match a line beginning "application/x-ab=".
    const auto end = std::find_if(start + 1, lines.end(), is_group);
    const std::string line = mime_type + "=" + entry + "\n";
    const auto existing = std::find_if(start + 1, end, [&](const std::string& l) {
        return l.compare(0, mime_type.size() + 1, mime_type + "=") == 0;
    });
    // Only the first matching line is replaced; without one, the line becomes the group's last,
    // just before the next group.
    if (existing != end)
        *existing = line;
    else
        lines.insert(end, line);
    std::string changed;
    for (const std::string& l : lines)
        changed += l;
    // An association already in place leaves the file untouched.
    if (changed == text)
        return std::nullopt;
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    // No mode is given, so the rewritten file keeps the mode of the file it replaces.
    return replace_file_durably(file, changed);
}

} // namespace

// Example: "My.Doc" gives "application/x-My-Doc".
std::string mime_type_of(const std::string& prog_id) {
    std::string subtype = prog_id;
    std::replace(subtype.begin(), subtype.end(), '.', '-');
    return "application/x-" + subtype;
}

std::filesystem::path mime_package_file(const std::string& prog_id) {
    return data_folder() / "mime" / "packages" / (prog_id + ".xml");
}

std::filesystem::path file_type_entry_file(const std::string& prog_id) {
    return programs_folder() / (prog_id + ".desktop");
}

std::filesystem::path file_type_action_file(const std::string& prog_id) {
    return programs_folder() / (prog_id + "-print.desktop");
}

std::filesystem::path default_applications_file() {
    return config_folder() / "mimeapps.list";
}

std::optional<FileFailure> associate_file_type(const FileTypeAssociation& type) {
    const std::string mime_type = mime_type_of(type.prog_id);
    std::string icon_name = mime_type;
    // Icon names have no '/': "application/x-My-Doc" becomes "application-x-My-Doc".
    std::replace(icon_name.begin(), icon_name.end(), '/', '-');
    // The description and the extension are escaped for XML; the MIME type is inserted unescaped.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" +
        mime_type +
        "\">\n"
        "    <comment>" +
        xml_escaped(type.description) +
        "</comment>\n"
        "    <icon name=\"" +
        icon_name +
        "\"/>\n"
        "    <glob pattern=\"*." +
        xml_escaped(type.extension) +
        "\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    // The program path is quoted for Exec, and %f is the desktop field code for one file path.
    const std::string exec = quote_exec_argument(type.program) + " %f";
    // An empty description falls back to the ProgID as the entry's name.
    const std::string name = type.description.empty() ? type.prog_id : type.description;
    if (auto failed = write_text_file(mime_package_file(type.prog_id), xml))
        return failed;
    if (auto failed = write_text_file(file_type_entry_file(type.prog_id),
                                      entry_text(name, exec, type.icon, mime_type)))
        return failed;
    // The default names the entry by its file name, the ProgID plus ".desktop", written last.
    return set_default_application(mime_type, type.prog_id + ".desktop");
}

std::optional<FileFailure> add_file_type_action(const std::string& prog_id, const std::string& name,
                                                const std::string& program,
                                                const std::string& arguments) {
    // The arguments go into Exec as given, between the quoted program and %f.
    const std::string exec = quote_exec_argument(program) + " " + arguments + " %f";
    return write_text_file(file_type_action_file(prog_id),
                           entry_text(name, exec, {}, mime_type_of(prog_id)));
}

// Both tools are run even when the first fails. The result is true only when both succeeded and
// mimeinfo.cache was not left empty.
bool refresh_file_type_caches() {
    const bool mime =
        desktop().run_program("update-mime-database", {(data_folder() / "mime").string()});
    const bool menu =
        desktop().run_program("update-desktop-database", {programs_folder().string()});
    // The tool writes at least its group's name; on a full disk it leaves the cache empty and
    // answers 0 all the same.
    std::error_code missing;
    // A cache whose size cannot be read does not count as emptied; only a size of 0 read without
    // error does.
    const bool emptied =
        std::filesystem::file_size(programs_folder() / "mimeinfo.cache", missing) == 0 && !missing;
    return mime && menu && !emptied;
}

} // namespace platform
