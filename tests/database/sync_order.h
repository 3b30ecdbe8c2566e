#pragma once

#include "support/fault_injection.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

// Reads a run's calls for replacements that a power cut could undo or leave empty.

namespace database::testing {

inline bool is_at_or_below(const std::filesystem::path& path, const std::filesystem::path& top) {
    const auto [top_end, path_end] =
        std::mismatch(top.begin(), top.end(), path.begin(), path.end());
    return top_end == top.end();
}

// Each finding names the call and what it found unsynced:
// - a rename whose source, or a file or folder below it, changed since it was last synced:
//   after a cut the new name may stand for an empty or half-written file;
// - a removal, or the end of the run, while a folder that a rename changed is not synced since:
//   the old data may go while the rename is not yet on the disk.
inline std::vector<std::string>
unsynced_replacements(const std::vector<test_support::FaultCall>& calls) {
    using Kind = test_support::FaultCall::Kind;
    const std::set<std::string> renames{"rename", "renameat", "renameat2"};
    const std::set<std::string> removals{"unlink", "unlinkat", "rmdir", "remove"};
    const std::set<std::string> new_entries{"mkdir",    "mkdirat",    "link",    "linkat",
                                            "symlink",  "symlinkat",  "mkstemp", "mkstemp64",
                                            "mkostemp", "mkostemp64", "mkdtemp"};
    std::set<std::filesystem::path> unsynced;        // written files, folders with new entries
    std::set<std::filesystem::path> renamed_folders; // folders changed by a rename, not synced
    std::vector<std::string> findings;
    for (const test_support::FaultCall& call : calls) {
        const std::string what = call.call + " " + call.path.string() +
                                 (call.second_path.empty() ? "" : " " + call.second_path.string());
        if (call.kind == Kind::kSync) {
            unsynced.erase(call.path);
            renamed_folders.erase(call.path);
        } else if (renames.count(call.call)) {
            for (const auto& path : unsynced)
                if (is_at_or_below(path, call.path))
                    findings.push_back(what + ": " + path.string() + " not synced before");
            for (const auto& path : {call.path, call.second_path}) {
                unsynced.insert(path.parent_path());
                renamed_folders.insert(path.parent_path());
            }
        } else if (removals.count(call.call)) {
            for (const auto& folder : renamed_folders)
                findings.push_back(what + ": the rename in " + folder.string() +
                                   " not synced before");
            renamed_folders.clear();
            std::erase_if(unsynced,
                          [&](const auto& path) { return is_at_or_below(path, call.path); });
            unsynced.insert(call.path.parent_path());
        } else if (new_entries.count(call.call)) {
            const auto& made = call.second_path.empty() ? call.path : call.second_path;
            unsynced.insert(made.parent_path());
        } else if (call.call.rfind("chmod", 0) != 0 && call.call != "fchmod" &&
                   call.call != "fchmodat") {
            // Opened for writing, written, truncated: the file; a new file: its folder too.
            unsynced.insert(call.path);
            if (call.kind == Kind::kTakesSpace && call.call.find("open") != std::string::npos)
                unsynced.insert(call.path.parent_path());
        }
    }
    for (const auto& folder : renamed_folders)
        findings.push_back("the end: the rename in " + folder.string() + " not synced");
    return findings;
}

} // namespace database::testing
