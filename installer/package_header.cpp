/*
 * Reads the header item by item in a fixed order after an 8-byte magic and version; a
 * PackageItemReader turns an item the file cannot hold, and every item after it, into a zero value
 * rather than an error. The position after the last option becomes payload_offset, where the
 * payload walk starts.
 */
#include "installer/package_header.h"

#include "platform/gbk.h"

namespace installer {
namespace {

// E.g. "ab\0cd" keeps "ab"; bytes without a 0 stay whole.
std::string until_zero(std::string bytes) {
    const auto zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    return bytes;
}

bool starts_with_blank(const std::string& s) {
    return !s.empty() && (s.front() == ' ' || s.compare(0, 2, "\xA1\xA1") == 0);
}

bool ends_with_blank(const std::string& s) {
    // The size check keeps s.size() - 2 from wrapping on a one-byte string.
    return !s.empty() &&
           (s.back() == ' ' || (s.size() >= 2 && s.compare(s.size() - 2, 2, "\xA1\xA1") == 0));
}

std::int32_t little_endian_int(const unsigned char* b) {
    return static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                                     std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24);
}

// A shortcut entry needs at least its two 0 bytes and its kind.
constexpr std::uint64_t kSmallestShortcutEntry = 6;

} // namespace

std::int32_t PackageItemReader::read_package_int() {
    unsigned char bytes[4];
    // Once ended, each later int is 0 without reading; read_exact leaves the position in place
    // when the 4 bytes are not there.
    if (ended_ || !file_.read_exact(bytes, 4)) {
        ended_ = true;
        return 0;
    }
    return little_endian_int(bytes);
}

std::string PackageItemReader::read_package_bytes() {
    return read_package_bytes(UINT64_MAX);
}

std::string PackageItemReader::read_package_bytes(std::uint64_t longest) {
    const std::uint64_t start = file_.position();
    const std::int32_t count = read_package_int();
    if (count <= 0)
        return {};
    // A block longer than the file rewinds to before its count and ends the reader, so it and
    // every later item read as empty or zero.
    if (static_cast<std::uint64_t>(count) > file_.remaining()) {
        file_.seek(start);
        ended_ = true;
        return {};
    }
    // The length limit applies only to blocks the file holds whole, so a cut-off page text reads
    // as empty instead of throwing.
    if (static_cast<std::uint64_t>(count) > longest)
        throw PackageFormatError("text longer than a page may be");
    return file_.read_block(static_cast<std::uint64_t>(count));
}

std::string PackageItemReader::read_package_text() {
    return platform::gbk_to_utf8(until_zero(read_package_bytes()));
}

std::string PackageItemReader::read_page_text() {
    return platform::gbk_to_utf8(until_zero(read_package_bytes(kLongestPageText)));
}

std::string PackageItemReader::read_zero_terminated_text() {
    std::string bytes;
    if (ended_)
        return bytes;
    char c = 0;
    // Running into the file's end stops here without setting ended_; the next int read finds the
    // end and sets it.
    while (file_.read_exact(&c, 1) && c != '\0')
        bytes.push_back(c);
    return platform::gbk_to_utf8(bytes);
}

std::string trim_package_blanks(std::string gbk) {
    while (starts_with_blank(gbk))
        gbk.erase(0, gbk.front() == ' ' ? 1 : 2);
    while (ends_with_blank(gbk))
        gbk.resize(gbk.size() - (gbk.back() == ' ' ? 1 : 2));
    return gbk;
}

std::optional<PackageHeader> read_package_header(PackageFile& file, SkinCallback on_skin) {
    file.seek(0);
    unsigned char start[8];
    if (!file.read_exact(start, 8))
        return std::nullopt;
    PackageHeader h;
    h.magic = little_endian_int(start);
    h.format_version = little_endian_int(start + 4);
    // Any version up to kNewestFormatVersion passes, 0 and negative ones too.
    if (h.magic != kPackageMagic || h.format_version > kNewestFormatVersion)
        return std::nullopt;

    PackageItemReader r(file);
    // Trimmed while still GBK, so the two-byte full-width blank is found before conversion.
    const auto trimmed_text = [&r] {
        return platform::gbk_to_utf8(trim_package_blanks(until_zero(r.read_package_bytes())));
    };
    h.package_title = trimmed_text();
    h.readme_text = r.read_page_text();
    h.licence_text = r.read_page_text();
    h.gradient_background = r.read_package_bool();
    h.gradient_mode = r.read_package_int();
    h.gradient_colour_1 = r.read_package_int();
    h.gradient_colour_2 = r.read_package_int();
    h.gradient_colour_3 = r.read_package_int();
    h.picture_background = r.read_package_bool();
    h.background_picture = r.read_package_bytes();
    h.colour_background = r.read_package_bool();
    h.background_colour = r.read_package_int();
    h.caption_with_title = r.read_package_bool();
    h.banner_picture = r.read_package_bytes();
    h.banner_position = r.read_package_int();
    h.wizard_only = r.read_package_bool();
    h.side_picture = r.read_package_bytes();
    h.header_picture = r.read_package_bytes();
    h.skin_enabled = r.read_package_bool();
    h.skin_number = r.read_package_int();
    if (on_skin)
        on_skin(h.skin_enabled, h.skin_number);
    // Version 3 adds the shortcut list and version 4 the main-shortcut flag before it; older
    // versions go straight to the folder.
    if (h.format_version > 2) {
        if (h.format_version > 3)
            h.main_shortcut = r.read_package_bool();
        const std::int32_t count = r.read_package_int();
        if (count > 0) {
            // Each entry takes at least 6 bytes, so 60 bytes left allow at most 10; checked before
            // resize, so the vector is never larger than the file could fill.
            if (static_cast<std::uint64_t>(count) > file.remaining() / kSmallestShortcutEntry)
                throw PackageFormatError("shortcut count beyond the file");
            h.shortcuts.resize(static_cast<std::size_t>(count));
            for (ShortcutEntry& entry : h.shortcuts) {
                entry.name = r.read_zero_terminated_text();
                entry.target = r.read_zero_terminated_text();
                entry.kind = r.read_package_int();
            }
        }
    }
    h.default_directory = trimmed_text();
    h.under_program_files = r.read_package_bool();
    h.uninstall_support = r.read_package_bool();
    h.start_menu_shortcuts = r.read_package_bool();
    h.desktop_shortcut = r.read_package_bool();
    h.offer_run_after_exit = r.read_package_bool();
    // In a cut-off header this is where the first missing item began.
    h.payload_offset = file.position();
    return h;
}

} // namespace installer
