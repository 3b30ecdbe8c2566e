#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A hierarchical key/value store in place of the system registry. Each hive is a file below one
// root, so the programs, the setup library and tests in a scratch folder all agree on it.
// Keys are paths with "\" as the programs name them ("software\打印设置"); texts are UTF-8.

namespace platform {

enum class RegistryHive { kCurrentUser, kLocalMachine, kClassesRoot };

// ZORVIK_REGISTRY_ROOT when set, else $XDG_DATA_HOME/wendrel/registry (~/.local/share/...).
std::filesystem::path registry_root();
// The file that holds the hive.
std::filesystem::path registry_hive_file(RegistryHive hive);

// An empty name is the key's default value. Missing or unreadable values read as empty or 0.
std::string registry_read_text(RegistryHive hive, std::string_view key, std::string_view name);
long long registry_read_number(RegistryHive hive, std::string_view key, std::string_view name);
bool registry_has_value(RegistryHive hive, std::string_view key, std::string_view name);

// Each write is on the disk before it returns, the hive file replaced whole: a failed write, or
// a process killed on the way, leaves it as it was. False when it cannot be written.
bool registry_write_text(RegistryHive hive, std::string_view key, std::string_view name,
                         std::string_view value);
bool registry_write_number(RegistryHive hive, std::string_view key, std::string_view name,
                           long long value);
struct RegistryText {
    std::string key;
    std::string name;
    std::string value;
};
// Several text values in one replacement of the hive file: all of them or none.
bool registry_write_texts(RegistryHive hive, const std::vector<RegistryText>& values);
bool registry_delete_value(RegistryHive hive, std::string_view key, std::string_view name);
// Removes the key with its values and every key below it.
bool registry_delete_key(RegistryHive hive, std::string_view key);

} // namespace platform
