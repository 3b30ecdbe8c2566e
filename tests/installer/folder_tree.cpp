#include "installer/folder_tree.h"

#include "platform/profile_file.h"
#include "support/scratch_folder.h"

namespace test_support {

namespace fs = std::filesystem;

std::map<std::string, std::string> folder_tree(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    if (!fs::exists(folder))
        return entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries[fs::relative(entry.path(), folder).string()] =
            entry.is_directory() ? "<dir>" : read_file(entry.path());
    return entries;
}

void make_tree(const fs::path& folder, const std::map<std::string, std::string>& tree) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Map order puts every folder before what it holds.
    for (const auto& [relative, bytes] : tree) {
        if (bytes == "<dir>")
            fs::create_directories(folder / relative);
        else
            write_file(folder / relative, bytes);
    }
}

std::vector<std::string> uninstall_records(const fs::path& list) {
    std::vector<std::string> records;
    for (int key = 1;; ++key) {
        // A value cannot hold a line break, so this fallback tells a missing key.
        const std::string value =
            platform::read_profile_string(list, "uninstall", std::to_string(key), "\n");
        if (value == "\n")
            return records;
        records.push_back(value);
    }
}

} // namespace test_support
