#include "platform/file_associations.h"

#include "platform/desktop.h"
#include "platform/desktop_entry.h"
#include "platform/folders.h"
#include "platform/xml_text.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {
namespace {

bool write_text_file(const std::filesystem::path& file, const std::string& text) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

std::string entry_text(const std::string& name, const std::string& exec, const std::string& icon,
                       const std::string& mime_type) {
    std::string text = "[Desktop Entry]\nType=Application\nName=" + escape_entry_value(name) +
                       "\nExec=" + escape_entry_value(exec) + "\n";
    if (!icon.empty())
        text += "Icon=" + escape_entry_value(icon) + "\n";
    return text + "MimeType=" + mime_type + ";\nNoDisplay=true\n";
}

// Sets "type=entry" in the [Default Applications] group, keeping every other line.
bool set_default_application(const std::string& mime_type, const std::string& entry) {
    const std::filesystem::path file = config_folder() / "mimeapps.list";
    std::vector<std::string> lines;
    {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    const std::string group = "[Default Applications]";
    auto start = std::find(lines.begin(), lines.end(), group);
    if (start == lines.end()) {
        lines.push_back(group);
        start = lines.end() - 1;
    }
    auto end = std::find_if(start + 1, lines.end(),
                            [](const std::string& l) { return !l.empty() && l.front() == '['; });
    const std::string line = mime_type + "=" + entry;
    auto existing = std::find_if(start + 1, end, [&](const std::string& l) {
        return l.compare(0, mime_type.size() + 1, mime_type + "=") == 0;
    });
    if (existing != end)
        *existing = line;
    else
        lines.insert(end, line);
    std::ostringstream text;
    for (const std::string& l : lines)
        text << l << '\n';
    return write_text_file(file, text.str());
}

} // namespace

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

bool associate_file_type(const FileTypeAssociation& type) {
    const std::string mime_type = mime_type_of(type.prog_id);
    std::string icon_name = mime_type;
    std::replace(icon_name.begin(), icon_name.end(), '/', '-');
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
    const std::string exec = quote_exec_argument(type.program) + " %f";
    const std::string name = type.description.empty() ? type.prog_id : type.description;
    bool ok = write_text_file(mime_package_file(type.prog_id), xml);
    ok = write_text_file(file_type_entry_file(type.prog_id),
                         entry_text(name, exec, type.icon, mime_type)) &&
         ok;
    return set_default_application(mime_type, type.prog_id + ".desktop") && ok;
}

bool add_file_type_action(const std::string& prog_id, const std::string& name,
                          const std::string& program, const std::string& arguments) {
    const std::string exec = quote_exec_argument(program) + " " + arguments + " %f";
    return write_text_file(programs_folder() / (prog_id + "-print.desktop"),
                           entry_text(name, exec, {}, mime_type_of(prog_id)));
}

void refresh_file_type_caches() {
    desktop().start_program("update-mime-database", {(data_folder() / "mime").string()});
    desktop().start_program("update-desktop-database", {programs_folder().string()});
}

} // namespace platform
