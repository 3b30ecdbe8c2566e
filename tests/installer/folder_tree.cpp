/*
 * Test helpers that snapshot and rebuild folder trees as maps from a relative path to a text
 * state, so that whole trees compare with one equality. folder_tree and make_tree store file
 * bytes, or "<dir>" for folders. account_tree and make_account_tree also keep modes and links and
 * pass over left-out subtrees, while tree_difference prints how two account trees differ.
 * uninstall_records reads the numbered "uninstall" values of a list file.
 */
#include "installer/folder_tree.h"

#include "platform/profile_file.h"
#include "support/scratch_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace test_support {

namespace fs = std::filesystem;

std::map<std::string, std::string> folder_tree(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    // A missing folder gives an empty map rather than an error.
    if (!fs::exists(folder))
        return entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries[fs::relative(entry.path(), folder).string()] =
            entry.is_directory() ? "<dir>" : read_file(entry.path());
    return entries;
}

void make_tree(const fs::path& folder, const std::map<std::string, std::string>& tree) {
    // Whatever was there is removed first, so the result holds only the entries of tree.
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
    // Keys are read as 1, 2, 3 and so on, and the first missing key ends the list. Any value after
    // a gap is never read.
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

namespace test_support {
namespace {

bool is_left_out(const std::string& relative, const std::vector<std::string>& left_out) {
    return std::any_of(left_out.begin(), left_out.end(), [&](const std::string& folder) {
        // Matches the folder itself or anything below it. The added "/" keeps "data" from matching
        // "database".
        return relative == folder || relative.rfind(folder + "/", 0) == 0;
    });
}

std::string mode_text(const fs::path& path) {
    struct stat info {};
    // lstat gives a link's own mode, not its target's.
    lstat(path.c_str(), &info);
    char text[8];
    // Permission and special bits as four octal digits, for example "0755".
    std::snprintf(text, sizeof text, "%04o", info.st_mode & 07777);
    return text;
}

} // namespace

AccountTree account_tree(const fs::path& root, const std::vector<std::string>& places,
                         const std::vector<std::string>& left_out) {
    AccountTree tree;
    for (const std::string& place : places) {
        // symlink_status makes a place that is a dangling link still count as present.
        if (!fs::exists(fs::symlink_status(root / place)))
            continue;
        tree[place] = "dir " + mode_text(root / place);
        for (auto it = fs::recursive_directory_iterator(root / place);
             it != fs::recursive_directory_iterator(); ++it) {
            // Keys are relative to root, not to the place, so every key starts with its place.
            const std::string relative = fs::relative(it->path(), root).string();
            if (is_left_out(relative, left_out)) {
                // Stops the iterator from entering a left-out folder, so nothing below it is
                // recorded.
                it.disable_recursion_pending();
                continue;
            }
            const auto status = it->symlink_status();
            if (fs::is_symlink(status))
                tree[relative] = "link " + fs::read_symlink(it->path()).string();
            else if (fs::is_directory(status))
                tree[relative] = "dir " + mode_text(it->path());
            else
                tree[relative] = "file " + mode_text(it->path()) + " " + read_file(it->path());
        }
    }
    return tree;
}

void make_account_tree(const fs::path& root, const std::vector<std::string>& places,
                       const AccountTree& tree, const std::vector<std::string>& left_out) {
    for (const std::string& place : places) {
        if (!fs::exists(fs::symlink_status(root / place)))
            continue;
        for (const auto& entry : fs::directory_iterator(root / place)) {
            const std::string relative = fs::relative(entry.path(), root).string();
            // Each place is emptied except for left-out entries, which stay as they are.
            if (!is_left_out(relative, left_out))
                fs::remove_all(entry.path());
        }
        // The place itself goes only when the tree lacks it and no left-out path lies inside it.
        // fs::remove cannot delete a folder that still holds something.
        if (tree.count(place) == 0 &&
            std::none_of(left_out.begin(), left_out.end(), [&](const std::string& folder) {
                return folder.rfind(place + "/", 0) == 0;
            }))
            fs::remove(root / place);
    }
    // Map order puts every folder before what it holds; modes are set deepest first, so that
    // a folder closed to writing gets its mode after its files are in.
    std::vector<std::pair<fs::path, mode_t>> modes;
    for (const auto& [relative, state] : tree) {
        const fs::path path = root / relative;
        const std::string kind = state.substr(0, state.find(' '));
        if (kind == "link") {
            // substr(5) skips "link ". Links get no mode and are left out of the chmod pass.
            fs::create_symlink(state.substr(5), path);
            continue;
        }
        const mode_t mode =
            static_cast<mode_t>(std::stoul(state.substr(kind.size() + 1, 4), nullptr, 8));
        if (kind == "dir")
            fs::create_directories(path);
        else
            write_file(path, state.substr(kind.size() + 6));
        modes.emplace_back(path, mode);
    }
    // Walking the map order backwards sets each child's mode before its parent's.
    for (auto it = modes.rbegin(); it != modes.rend(); ++it)
        chmod(it->first.c_str(), it->second);
}

std::string tree_difference(const AccountTree& now, const AccountTree& expected) {
    std::string text;
    const auto shown = [](const std::string& state) {
        // States of 60 characters or more are cut to 57 plus "...", so no state shown is longer
        // than 60.
        return state.size() < 60 ? state : state.substr(0, 57) + "...";
    };
    // "+" marks a path only in now, "~" a changed state, and "-" below a path only in expected.
    // Equal trees give an empty text.
    for (const auto& [path, state] : now)
        if (const auto it = expected.find(path); it == expected.end())
            text += "+ " + path + " = " + shown(state) + "\n";
        else if (it->second != state)
            text += "~ " + path + " = " + shown(state) + " (not " + shown(it->second) + ")\n";
    for (const auto& [path, state] : expected)
        if (now.count(path) == 0)
            text += "- " + path + " = " + shown(state) + "\n";
    return text;
}

} // namespace test_support
