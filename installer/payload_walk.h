#pragma once

#include "installer/package_file.h"
#include "installer/package_header.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The payload behind the header: part A, files with their kind and registration text, then
// part B, a tree of folders and files. Records come one at a time; content stays in the file
// and is streamed to its target by the caller from `content_offset`.

namespace installer {

enum PayloadFileKind : std::int32_t { kMainProgram = 2, kComControl = 6 };

struct PayloadFile {
    std::int32_t kind = 0;
    std::string name; // relative path, "/" separated
    std::string info;
    std::int32_t info_length = 0;
    std::int64_t content_size = 0; // negative: copied from the current folder
    std::uint64_t content_offset = 0;
};

struct PayloadTreeNode {
    std::int32_t parent_index = 0; // 1-based, 0 or less: the installation folder
    bool is_file = false;
    std::string name;
    std::uint64_t content_size = 0;
    std::uint64_t content_offset = 0;
};

// Walks the payload strictly: a count, name or content the file cannot hold, a name that
// leaves its folder, or a parent that is no earlier folder throws PackageFormatError.
class PayloadWalker {
public:
    PayloadWalker(PackageFile& file, std::uint64_t payload_offset);
    std::uint32_t read_file_count();
    PayloadFile next_file();
    std::uint32_t read_node_count();
    PayloadTreeNode next_node();
    // The node's path below the installation folder: its ancestors' names, then its own.
    std::string node_path(const PayloadTreeNode& node) const;

private:
    std::int32_t read_int();
    std::string read_counted(std::int32_t count);
    std::uint32_t read_count(std::uint64_t smallest_record);

    PackageFile& file_;
    std::vector<std::string> node_names_;
    std::vector<std::int32_t> node_parents_;
    std::vector<bool> node_is_folder_;
};

// A package path is safe when it names something below its folder: not empty, no control
// character, not absolute, no drive letter, no "." or "..". "\" and "/" both separate.
bool is_safe_relative_path(std::string_view path);
// Package paths are Windows paths; on this system "\" becomes "/".
std::string to_native_separators(std::string path);

// The whole check the start-up makes before the wizard shows: the names the header makes
// into paths, its texts free of control characters, and a walk of the payload. Throws
// PackageFormatError. The walk answers the first payload path, below the installation
// folder, whose name the GBK uninstall list cannot hold.
void check_package_paths(const PackageHeader& header);
std::optional<std::string> check_payload(PackageFile& file, const PackageHeader& header);

} // namespace installer
