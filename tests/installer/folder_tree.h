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

namespace test_support {

// Every file, folder and link below the places (folders relative to `root`) by path relative
// to `root`: "dir MODE", "file MODE BYTES" or "link TARGET". What a place does not hold is
// missing from it; `left_out` names folders below the places that are not looked at.
using AccountTree = std::map<std::string, std::string>;
AccountTree account_tree(const std::filesystem::path& root, const std::vector<std::string>& places,
                         const std::vector<std::string>& left_out = {});
// Makes the places hold exactly such a tree, modes included; the left-out folders stay.
void make_account_tree(const std::filesystem::path& root, const std::vector<std::string>& places,
                       const AccountTree& tree, const std::vector<std::string>& left_out = {});
// The differences of two trees, a line each, for a failure message.
std::string tree_difference(const AccountTree& now, const AccountTree& expected);

} // namespace test_support
