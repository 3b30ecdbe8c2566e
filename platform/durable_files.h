#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

// All that the system holds back for the file system that `path` lies on, in one call.
bool sync_file_system(const std::filesystem::path& path);

// Renames `from` (a file or a folder) to `to` so that the result survives a power cut: `from`
// is synced first and nothing is renamed when that fails; the folders of both names are synced
// after the rename. True when the rename was made; a folder that cannot be synced afterwards is
// synced again by the next rename in it.
bool rename_durably(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::error_code& error);

// A file that could not be put in place whole: which, and whether it could not even be made.
struct FileFailure {
    std::filesystem::path path;
    bool not_made = false;
};

// Puts `bytes` at `path` whole or not at all: they are written into a new file beside it, which
// is synced and renamed over it, and then the folder is synced; every write, sync and close is
// checked. The file gets `mode` less the umask, or without one the mode of the file it
// replaces (0644 less the umask for a new one). On failure the file at `path` is as it was and
// nothing is left beside it. Readers so always find the old bytes or the new, and a hard link
// to the old file keeps the old bytes.
std::optional<FileFailure> replace_file_durably(const std::filesystem::path& path,
                                                std::string_view bytes,
                                                std::optional<mode_t> mode = std::nullopt);

// The name that replace_file_durably writes under beside `path` begins so; six letters or
// digits follow. Only a process killed on the way leaves such a file.
std::string replacement_name_prefix(const std::filesystem::path& path);

// All of `bytes` to the descriptor, through short writes and interruptions; false on an error.
bool write_whole(int fd, std::string_view bytes);

// The whole file; false when it cannot be read, with `missing` telling a file that is not there.
bool read_file_bytes(const std::filesystem::path& path, std::string& bytes, bool& missing);

} // namespace platform
