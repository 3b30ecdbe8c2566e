#pragma once

#include <filesystem>
#include <system_error>

// A file put in place by a rename survives a power cut only when its bytes reached the disk
// before the rename and the folder's new entry after it; until then the kernel may write the
// rename first, and a cut leaves an empty file under the final name.

namespace platform {

// Writes what the system still holds of the file's bytes, or of the folder's entries, to the
// disk. True on a file system that keeps nothing back (one that cannot sync answers so).
bool sync_to_disk(const std::filesystem::path& path);

// Every file and folder below the folder, and the folder itself, each folder after what it
// holds. Symbolic links are not followed.
bool sync_tree_to_disk(const std::filesystem::path& folder);

// Renames `from` (a file or a folder) to `to` so that the result survives a power cut: `from`
// is synced first and nothing is renamed when that fails; the folders of both names are synced
// after the rename. True when the rename was made; a folder that cannot be synced afterwards is
// synced again by the next rename in it.
bool rename_durably(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::error_code& error);

} // namespace platform
