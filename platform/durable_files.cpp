/*
 * Writes and renames files so that their contents and folder entries reach the disk.
 * replace_file_durably writes new bytes to a uniquely named file beside the target, syncs it and
 * renames it over the target. rename_durably syncs the source before renaming and the folders
 * after. The sync helpers open by path, read-only and without blocking. read_file_bytes reads a
 * whole file and tells a missing file from other failures.
 */
#include "platform/durable_files.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// A file system without syncs (EINVAL) keeps nothing back to write.
bool synced(int result) {
    // errno is read only when the call failed.
    return result == 0 || errno == EINVAL;
}

// 0 when synced, else the error.
int sync_error(const fs::path& path) {
    // Never waits for a writer, should the name be a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The fsync error is reported before any close error.
    const int failed = synced(::fsync(fd)) ? 0 : errno;
    const int closed = ::close(fd) == 0 ? 0 : errno;
    return failed != 0 ? failed : closed;
}

fs::path folder_of(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

mode_t current_umask() {
    // The mask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

mode_t mode_for(const fs::path& path, std::optional<mode_t> mode) {
    // A mode given is masked by the umask: 0755 under umask 027 gives 0750. Without one, an
    // existing file keeps its permission bits, special bits included; a new file gets 0644 less
    // the umask.
    if (mode)
        return *mode & ~current_umask();
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    return 0644 & ~current_umask();
}

// Long names are cut so that the replacement's name still fits a folder entry.
constexpr std::size_t kLongestNamePart = 200;

} // namespace

bool write_whole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // Retried on EINTR. A write of zero bytes counts as failure, so the loop cannot spin.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool sync_to_disk(const fs::path& path) {
    return sync_error(path) == 0;
}

bool sync_tree_to_disk(const fs::path& folder) {
    std::vector<fs::path> folders{folder};
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, error), end;
    for (; !error && walk != end; walk.increment(error)) {
        // symlink_status does not follow links. Only regular files and folders are synced; links
        // and other kinds are skipped.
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

// Syncs the whole file system that holds path, not just the file.
bool sync_file_system(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool done = synced(::syncfs(fd));
    return ::close(fd) == 0 && done;
}

bool rename_durably(const fs::path& from, const fs::path& to, std::error_code& error) {
    if (const int failed = sync_error(from); failed != 0) {
        error = std::error_code(failed, std::generic_category());
        return false;
    }
    fs::rename(from, to, error);
    if (error)
        return false;
    // The rename has taken effect by now, so failed folder syncs are ignored and the answer stays
    // true.
    sync_to_disk(folder_of(to));
    if (folder_of(from) != folder_of(to))
        sync_to_disk(folder_of(from));
    return true;
}

std::string replacement_name_prefix(const fs::path& path) {
    return path.filename().string().substr(0, kLongestNamePart) + ".replacing-";
}

std::optional<FileFailure> replace_file_durably(const fs::path& path, std::string_view bytes,
                                                std::optional<mode_t> mode) {
    const fs::path folder = folder_of(path);
    // mkostemp fills in the XXXXXX. The 200-character cap keeps the name within 200 + 11 + 6 = 217
    // bytes.
    std::string beside = (folder / (replacement_name_prefix(path) + "XXXXXX")).string();
    const mode_t wanted = mode_for(path, mode);
    const int fd = ::mkostemp(beside.data(), O_CLOEXEC);
    // Only this failure, before anything is written, sets FileFailure's second field.
    if (fd < 0)
        return FileFailure{path, true};
    // mkostemp makes the file 0600, so the wanted mode is set before the bytes go in.
    bool whole = ::fchmod(fd, wanted) == 0 && write_whole(fd, bytes) && synced(::fsync(fd));
    // Closed whatever happened before, and a failed close also fails the write.
    whole = ::close(fd) == 0 && whole;
    // The rename replaces the target in one step. A failed folder sync is reported even though the
    // new contents are in place.
    if (whole && std::rename(beside.c_str(), path.c_str()) == 0)
        return sync_to_disk(folder) ? std::nullopt : std::optional(FileFailure{path});
    ::unlink(beside.c_str());
    return FileFailure{path};
}

bool read_file_bytes(const fs::path& path, std::string& bytes, bool& missing) {
    bytes.clear();
    // O_NONBLOCK keeps the open from waiting when the name is a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Only ENOENT counts as missing; other open errors just fail.
    missing = fd < 0 && errno == ENOENT;
    if (fd < 0)
        return false;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            // A read error returns false with the bytes read so far left in bytes.
            return n == 0;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace platform
