/*
 * Serialises a TestPackage into the byte layout the reader expects. Integers are little-endian
 * 32-bit values and blocks are length-prefixed; texts are converted from UTF-8 to GBK. The header
 * fields come in fixed order, followed by the payload records and the tree nodes, each list
 * preceded by its count. The format version decides which shortcut fields appear, and
 * write_package writes the bytes in binary mode.
 */
#include "installer/package_writer.h"

#include "platform/gbk.h"

#include <fstream>

namespace test_support {

std::string int_item(std::int32_t value) {
    // Converting to unsigned first makes the shifts well defined for negative values; -1 gives
    // four 0xFF bytes and 0x02BBF4F8 gives F8 F4 BB 02.
    const auto v = static_cast<std::uint32_t>(value);
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
            static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24 & 0xFF)};
}

std::string bytes_item(const std::string& bytes) {
    // The prefix counts the bytes passed in, so texts must already be converted to GBK for the
    // length to match what is stored.
    return int_item(static_cast<std::int32_t>(bytes.size())) + bytes;
}

std::string gbk(const std::string& utf8) {
    return platform::utf8_to_gbk(utf8);
}

std::string package_header_bytes(const TestPackage& p) {
    std::string out = int_item(p.magic) + int_item(p.format_version);
    out += bytes_item(gbk(p.package_title)) + bytes_item(gbk(p.readme_text)) +
           bytes_item(gbk(p.licence_text));
    // Bools pass through int_item as 0 or 1.
    out += int_item(p.gradient_background) + int_item(p.gradient_mode) +
           int_item(p.gradient_colour_1) + int_item(p.gradient_colour_2) +
           int_item(p.gradient_colour_3);
    out += int_item(p.picture_background) + bytes_item(p.background_picture);
    out += int_item(p.colour_background) + int_item(p.background_colour);
    out += int_item(p.caption_with_title) + bytes_item(p.banner_picture) +
           int_item(p.banner_position) + int_item(p.wizard_only);
    out += bytes_item(p.side_picture) + bytes_item(p.header_picture);
    out += int_item(p.skin_enabled) + int_item(p.skin_number);
    // Version 3 adds the shortcut list and version 4 also main_shortcut before it; versions 2 and
    // below have neither.
    if (p.format_version > 2) {
        if (p.format_version > 3)
            out += int_item(p.main_shortcut);
        out += int_item(static_cast<std::int32_t>(p.shortcuts.size()));
        for (const TestShortcut& s : p.shortcuts)
            out += gbk(s.name) + '\0' + gbk(s.target) + '\0' + int_item(s.kind);
    }
    out += bytes_item(gbk(p.default_directory));
    out += int_item(p.under_program_files) + int_item(p.uninstall_support) +
           int_item(p.start_menu_shortcuts) + int_item(p.desktop_shortcut) +
           int_item(p.offer_run_after_exit);
    return out;
}

std::string package_bytes(const TestPackage& p) {
    std::string out = package_header_bytes(p);
    out += int_item(static_cast<std::int32_t>(p.files.size()));
    for (const TestPayloadFile& f : p.files) {
        out += int_item(f.kind) + bytes_item(gbk(f.name)) + bytes_item(gbk(f.info));
        // A copy from the current folder stores -1 in place of a length, with no content bytes.
        out += f.from_current_folder ? int_item(-1) : bytes_item(f.content);
    }
    out += int_item(static_cast<std::int32_t>(p.nodes.size()));
    for (const TestTreeNode& n : p.nodes) {
        out += int_item(n.parent_index) + int_item(n.is_file) + bytes_item(gbk(n.name));
        // Folder nodes carry no content block.
        if (n.is_file)
            out += bytes_item(n.content);
    }
    return out;
}

void write_package(const std::filesystem::path& file, const TestPackage& package) {
    std::ofstream(file, std::ios::binary) << package_bytes(package);
}

} // namespace test_support
