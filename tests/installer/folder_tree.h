#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test_support {

// Every file and folder below a folder by relative path, with the bytes of each file and
// "<dir>" for each folder; empty when the folder is missing.
std::map<std::string, std::string> folder_tree(const std::filesystem::path& folder);
// Makes the folder hold exactly such a tree.
void make_tree(const std::filesystem::path& folder, const std::map<std::string, std::string>& tree);

// The values of the section "uninstall" of a GBK "uninstall.ini", in key order.
std::vector<std::string> uninstall_records(const std::filesystem::path& list);

} // namespace test_support
