#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Writes installer packages for tests, the benchmark and the fuzz seeds. Texts are given in
// UTF-8 and stored as GBK; every field can be set, and raw bytes can be appended to build
// packages that are cut short or lie about their counts.

namespace test_support {

struct TestShortcut {
    std::string name;
    std::string target;
    std::int32_t kind = 1;
};

struct TestPayloadFile {
    std::int32_t kind = 0;
    std::string name;
    std::string info;
    std::string content;
    bool from_current_folder = false; // content_size -1, no content
};

struct TestTreeNode {
    std::int32_t parent_index = 0;
    bool is_file = false;
    std::string name;
    std::string content;
};

struct TestPackage {
    std::int32_t magic = 0x02BBF4F8;
    std::int32_t format_version = 4;
    std::string package_title = "测试产品";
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
    std::int32_t banner_position = -1;
    bool wizard_only = false;
    std::string side_picture;
    std::string header_picture;
    bool skin_enabled = false;
    std::int32_t skin_number = 0;
    bool main_shortcut = false;
    std::vector<TestShortcut> shortcuts;
    std::string default_directory = "测试产品";
    bool under_program_files = false;
    bool uninstall_support = false;
    bool start_menu_shortcuts = false;
    bool desktop_shortcut = false;
    bool offer_run_after_exit = false;
    std::vector<TestPayloadFile> files;
    std::vector<TestTreeNode> nodes;
};

// Little-endian items as the package stores them.
std::string int_item(std::int32_t value);
std::string bytes_item(const std::string& bytes);
std::string gbk(const std::string& utf8);

// The header bytes alone, then the whole package.
std::string package_header_bytes(const TestPackage& package);
std::string package_bytes(const TestPackage& package);
void write_package(const std::filesystem::path& file, const TestPackage& package);

} // namespace test_support
