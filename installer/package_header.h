#pragma once

#include "installer/package_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The header of an installer package: the wizard's texts and pictures, the installation's
// options and the shortcut list. Texts are UTF-8 here (GBK in the file); pictures are the
// stored file bytes.

namespace installer {

constexpr std::int32_t kPackageMagic = 0x02BBF4F8;
constexpr std::int32_t kNewestFormatVersion = 4;
// The most bytes a readme or licence text may have: a page of text is read whole and shown
// in an edit box, which takes several times its size.
constexpr std::uint64_t kLongestPageText = 1 << 20;

struct ShortcutEntry {
    std::string name;   // below the Programs folder, "\" separated, without extension
    std::string target; // relative to the installation folder; kind 0: a folder below Programs
    std::int32_t kind = 0;
};

struct PackageHeader {
    std::int32_t magic = 0;
    std::int32_t format_version = 0;
    std::string package_title;
    std::string readme_text;
    std::string licence_text;
    bool gradient_background = false;
    std::int32_t gradient_mode = 0;
    std::int32_t gradient_colour_1 = 0;
    std::int32_t gradient_colour_2 = 0;
    std::int32_t gradient_colour_3 = 0;
    bool picture_background = false;
    std::string background_picture;
    bool colour_background = false;
    std::int32_t background_colour = 0;
    bool caption_with_title = false;
    std::string banner_picture;
    std::int32_t banner_position = 0;
    bool wizard_only = false;
    std::string side_picture;
    std::string header_picture;
    bool skin_enabled = false;
    std::int32_t skin_number = 0;
    bool main_shortcut = false;
    std::vector<ShortcutEntry> shortcuts;
    std::string default_directory;
    bool under_program_files = false;
    bool uninstall_support = false;
    bool start_menu_shortcuts = false;
    bool desktop_shortcut = false;
    bool offer_run_after_exit = false;
    std::uint64_t payload_offset = 0; // file position right after the last header field
};

// Typed items with the zero-value rule: an item the file cannot hold whole reads as its zero
// value and leaves the position where the item began; every later item then reads as zero too.
class PackageItemReader {
public:
    explicit PackageItemReader(PackageFile& file) : file_(file) {}
    std::int32_t read_package_int();
    bool read_package_bool() { return read_package_int() != 0; }
    std::string read_package_bytes();
    // As read_package_bytes; a block the file holds whole but longer than `longest` throws
    // PackageFormatError before it is read.
    std::string read_package_bytes(std::uint64_t longest);
    // GBK bytes up to the first 0 byte of the block, as UTF-8.
    std::string read_package_text();
    // A readme or licence text: as read_package_text, at most kLongestPageText bytes.
    std::string read_page_text();
    // GBK bytes up to and including a 0 byte (or the end of the file), as UTF-8.
    std::string read_zero_terminated_text();

private:
    PackageFile& file_;
    bool ended_ = false;
};

// Called once fields 21 and 22 are read, while reading goes on.
using SkinCallback = void (*)(bool skin_enabled, std::int32_t skin_number);

// Reads and checks the header from the start of the file; empty when the magic or the version
// is wrong or the first 8 bytes are missing. A shortcut count the file cannot hold, or a
// readme or licence text too long, throws.
std::optional<PackageHeader> read_package_header(PackageFile& file, SkinCallback on_skin = nullptr);

// Drops 0x20 and the full-width blank (GBK 0xA1 0xA1) at both ends of GBK bytes.
std::string trim_package_blanks(std::string gbk);

} // namespace installer
