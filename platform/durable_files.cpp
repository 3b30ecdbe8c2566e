#include "platform/durable_files.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// 0 when synced, else the error.
int sync_error(const fs::path& path) {
    // Never waits for a writer, should the name be a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // A file system without syncs (EINVAL) keeps nothing back to write.
    const int synced = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    const int closed = ::close(fd) == 0 ? 0 : errno;
    return synced != 0 ? synced : closed;
}

fs::path folder_of(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

} // namespace

bool sync_to_disk(const fs::path& path) {
    return sync_error(path) == 0;
}

bool sync_tree_to_disk(const fs::path& folder) {
    std::vector<fs::path> folders{folder};
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, error), end;
    for (; !error && walk != end; walk.increment(error)) {
        const auto status = walk->symlink_status(error);
        if (error)
            return false;
        if (fs::is_directory(status))
            folders.push_back(walk->path());
        else if (fs::is_regular_file(status) && !sync_to_disk(walk->path()))
            return false;
    }
    if (error)
        return false;
    // A folder is found before what it holds: the last found are the deepest.
    for (auto found = folders.rbegin(); found != folders.rend(); ++found)
        if (!sync_to_disk(*found))
            return false;
    return true;
}

bool rename_durably(const fs::path& from, const fs::path& to, std::error_code& error) {
    if (const int failed = sync_error(from); failed != 0) {
        error = std::error_code(failed, std::generic_category());
        return false;
    }
    fs::rename(from, to, error);
    if (error)
        return false;
    sync_to_disk(folder_of(to));
    if (folder_of(from) != folder_of(to))
        sync_to_disk(folder_of(from));
    return true;
}

} // namespace platform
