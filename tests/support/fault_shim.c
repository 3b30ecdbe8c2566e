// Preloaded into a program under test: counts the calls that change anything below one folder
// and, at a chosen one, kills the process or answers that the disk is full.
//
// Settings come from the environment and are taken away from the program's own children:
//   FAULT_WATCH  the folder (absolute, without symbolic links)
//   FAULT_LOG    a file outside it; one line per call, fields parted by tabs: point, class, call,
//                path, second path (of a rename or link) where class is c (changes the folder),
//                s (syncs) or w (takes space, and changes)
//   FAULT_KIND   "kill", "nospace", "eio", "readeio" or "readshort"; anything else only counts
//   FAULT_AT     for kill, the number of the change to kill before; for nospace, the number of
//                the space-taking call from which on every such call fails with ENOSPC; for
//                eio, the number of the input-output call (a space-taking call, a sync, or the
//                close of a descriptor open for writing) that fails with EIO, that one alone;
//                for readeio and readshort, the number of the read of FAULT_READ_FILE that
//                fails with EIO, or finds the file's end (reads nothing), that one alone
//   FAULT_READ_FILE  a file whose reads are logged, class r, numbered apart from the changes;
//                closes of written descriptors are logged as class x
//   FAULT_SYNCED a folder outside the watched one, optional: at each sync of a watched file a
//                copy of its bytes goes there, under the file's path below the watched folder,
//                so that what a power cut after that sync leaves of the file can be put back

#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum kind { kCount, kKill, kNoSpace, kIoError, kReadError, kShortRead };
enum call_class { kChange = 'c', kSync = 's', kSpace = 'w', kRead = 'r', kClose = 'x' };

static char watch[PATH_MAX];
static size_t watch_length;
static int log_fd = -1;
static enum kind fault_kind = kCount;
static long fault_at;
static long changes;
static long space_calls;
static char synced_copies[PATH_MAX];
static long io_calls;
static long reads;
static int read_file_known;
static dev_t read_file_device;
static ino_t read_file_inode;

__attribute__((constructor)) static void read_settings(void) {
    const char* folder = getenv("FAULT_WATCH");
    if (folder == NULL || strlen(folder) >= sizeof watch)
        return;
    strcpy(watch, folder);
    watch_length = strlen(watch);
    while (watch_length > 1 && watch[watch_length - 1] == '/')
        watch[--watch_length] = '\0';
    const char* log = getenv("FAULT_LOG");
    if (log != NULL)
        log_fd = (int)syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                              0600);
    const char* kind = getenv("FAULT_KIND");
    if (kind != NULL && strcmp(kind, "kill") == 0)
        fault_kind = kKill;
    else if (kind != NULL && strcmp(kind, "nospace") == 0)
        fault_kind = kNoSpace;
    else if (kind != NULL && strcmp(kind, "eio") == 0)
        fault_kind = kIoError;
    else if (kind != NULL && strcmp(kind, "readeio") == 0)
        fault_kind = kReadError;
    else if (kind != NULL && strcmp(kind, "readshort") == 0)
        fault_kind = kShortRead;
    const char* read_file = getenv("FAULT_READ_FILE");
    struct stat read_info;
    if (read_file != NULL && stat(read_file, &read_info) == 0) {
        read_file_known = 1;
        read_file_device = read_info.st_dev;
        read_file_inode = read_info.st_ino;
    }
    const char* at = getenv("FAULT_AT");
    fault_at = at != NULL ? atol(at) : 0;
    const char* synced = getenv("FAULT_SYNCED");
    if (synced != NULL && strlen(synced) < sizeof synced_copies)
        strcpy(synced_copies, synced);
    // Only the program started is watched, not what it starts.
    unsetenv("LD_PRELOAD");
    unsetenv("FAULT_WATCH");
    unsetenv("FAULT_READ_FILE");
}

// Makes `path` absolute (relative to `dirfd`) and drops "." and ".." lexically.
static void absolute(int dirfd, const char* path, char* out) {
    char joined[PATH_MAX * 2];
    if (path[0] == '/') {
        snprintf(joined, sizeof joined, "%s", path);
    } else {
        char base[PATH_MAX] = "";
        if (dirfd == AT_FDCWD) {
            if (syscall(SYS_getcwd, base, sizeof base) < 0)
                base[0] = '\0';
        } else {
            char link[64];
            snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
            const ssize_t n = readlink(link, base, sizeof base - 1);
            base[n > 0 ? n : 0] = '\0';
        }
        snprintf(joined, sizeof joined, "%s/%s", base, path);
    }
    size_t length = 0;
    out[0] = '\0';
    char* rest = NULL;
    for (char* part = strtok_r(joined, "/", &rest); part != NULL;
         part = strtok_r(NULL, "/", &rest)) {
        if (strcmp(part, ".") == 0)
            continue;
        if (strcmp(part, "..") == 0) {
            while (length > 0 && out[length - 1] != '/')
                --length;
            if (length > 0)
                --length;
            out[length] = '\0';
            continue;
        }
        const size_t part_length = strlen(part);
        if (length + part_length + 2 >= PATH_MAX)
            break;
        out[length++] = '/';
        memcpy(out + length, part, part_length + 1);
        length += part_length;
    }
    if (length == 0)
        strcpy(out, "/");
}

static int watched_path(const char* path) {
    return watch_length > 0 && strncmp(path, watch, watch_length) == 0 &&
           (path[watch_length] == '\0' || path[watch_length] == '/');
}

// The watched path a descriptor stands for, or NULL.
static const char* watched_fd(int fd, char* out) {
    if (watch_length == 0 || fd < 0)
        return NULL;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, out, PATH_MAX - 1);
    if (n <= 0)
        return NULL;
    out[n] = '\0';
    return watched_path(out) ? out : NULL;
}

static const char* watched_at(int dirfd, const char* path, char* out) {
    if (watch_length == 0 || path == NULL)
        return NULL;
    absolute(dirfd, path, out);
    return watched_path(out) ? out : NULL;
}

static void write_log(long point, enum call_class class_, const char* call, const char* path,
                      const char* second) {
    if (log_fd < 0)
        return;
    char line[PATH_MAX * 2 + 128];
    const int n = snprintf(line, sizeof line, "%ld\t%c\t%s\t%s\t%s\n", point, class_, call, path,
                           second ? second : "");
    if (n > 0)
        syscall(SYS_write, log_fd, line, (size_t)(n < (int)sizeof line ? n : (int)sizeof line - 1));
}

// The error the last counted call is to fail with, or 0.
static __thread int fault_error;

// Counts an input-output call; the error it is to fail with, or 0.
static int io_point(void) {
    const long point = __atomic_add_fetch(&io_calls, 1, __ATOMIC_SEQ_CST);
    return fault_kind == kIoError && point == fault_at ? EIO : 0;
}

// Counts one call on a watched path; returns the error it is to fail with (ENOSPC for lack of
// space, EIO), or 0. A kill happens here, before the call.
static int fault_point(enum call_class class_, const char* call, const char* path,
                       const char* second) {
    if (class_ == kSync || class_ == kClose) {
        write_log(changes, class_, call, path, second);
        return fault_error = io_point();
    }
    const long point = __atomic_add_fetch(&changes, 1, __ATOMIC_SEQ_CST);
    write_log(point, class_, call, path, second);
    if (fault_kind == kKill && point == fault_at) {
        syscall(SYS_kill, syscall(SYS_getpid), SIGKILL);
        for (;;)
            pause();
    }
    if (class_ != kSpace)
        return fault_error = 0;
    const long space_call = __atomic_add_fetch(&space_calls, 1, __ATOMIC_SEQ_CST);
    if (fault_kind == kNoSpace && space_call >= fault_at)
        return fault_error = ENOSPC;
    return fault_error = io_point();
}

// The C library's own function, looked up once.
#define REAL(name)                                                                                 \
    ({                                                                                             \
        static __typeof__(&name) real_##name;                                                      \
        if (real_##name == NULL)                                                                   \
            real_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name);                              \
        real_##name;                                                                               \
    })
// Fails the call with the error that fault_point answered last.
#define NO_SPACE(result)                                                                           \
    do {                                                                                           \
        errno = fault_error;                                                                       \
        return result;                                                                             \
    } while (0)

static int opens_for_change(int flags) {
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

// An open that creates a file takes space; one that writes to an existing file only changes it.
static int open_point(int dirfd, const char* path, int flags, const char* call) {
    char where[PATH_MAX];
    if (!opens_for_change(flags) || watched_at(dirfd, path, where) == NULL)
        return 0;
    struct stat existing;
    const int creates = (flags & O_CREAT) != 0 && fstatat(dirfd, path, &existing, 0) != 0;
    return fault_point(creates ? kSpace : kChange, call, where, NULL);
}

static int mode_flags(const char* mode) {
    if (strchr(mode, '+') != NULL)
        return O_RDWR | (mode[0] == 'r' ? 0 : O_CREAT);
    return mode[0] == 'r' ? O_RDONLY : O_WRONLY | O_CREAT;
}

#define OPEN_WITH_MODE(name, dirfd_expr, path, flags, ...)                                         \
    mode_t mode = 0;                                                                               \
    if ((flags) & (O_CREAT | __O_TMPFILE)) {                                                       \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        mode = va_arg(arguments, mode_t);                                                          \
        va_end(arguments);                                                                         \
    }                                                                                              \
    if (open_point(dirfd_expr, path, flags, #name))                                                \
        NO_SPACE(-1);                                                                              \
    return REAL(name)(__VA_ARGS__, mode);

int open(const char* path, int flags, ...) {
    OPEN_WITH_MODE(open, AT_FDCWD, path, flags, path, flags)
}
int open64(const char* path, int flags, ...) {
    OPEN_WITH_MODE(open64, AT_FDCWD, path, flags, path, flags)
}
int openat(int dirfd, const char* path, int flags, ...) {
    OPEN_WITH_MODE(openat, dirfd, path, flags, dirfd, path, flags)
}
int openat64(int dirfd, const char* path, int flags, ...) {
    OPEN_WITH_MODE(openat64, dirfd, path, flags, dirfd, path, flags)
}
int creat(const char* path, mode_t mode) {
    if (open_point(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, "creat"))
        NO_SPACE(-1);
    return REAL(creat)(path, mode);
}
int creat64(const char* path, mode_t mode) {
    if (open_point(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, "creat64"))
        NO_SPACE(-1);
    return REAL(creat64)(path, mode);
}
FILE* fopen(const char* path, const char* mode) {
    if (open_point(AT_FDCWD, path, mode_flags(mode), "fopen"))
        NO_SPACE(NULL);
    return REAL(fopen)(path, mode);
}
FILE* fopen64(const char* path, const char* mode) {
    if (open_point(AT_FDCWD, path, mode_flags(mode), "fopen64"))
        NO_SPACE(NULL);
    return REAL(fopen64)(path, mode);
}

// Temporary files and folders are made inside the C library, out of reach of the calls above.
static int template_point(const char* template_, const char* call) {
    char where[PATH_MAX];
    return watched_at(AT_FDCWD, template_, where) != NULL && fault_point(kSpace, call, where, NULL);
}
int mkstemp(char* template_) {
    if (template_point(template_, "mkstemp"))
        NO_SPACE(-1);
    return REAL(mkstemp)(template_);
}
int mkstemp64(char* template_) {
    if (template_point(template_, "mkstemp64"))
        NO_SPACE(-1);
    return REAL(mkstemp64)(template_);
}
int mkostemp(char* template_, int flags) {
    if (template_point(template_, "mkostemp"))
        NO_SPACE(-1);
    return REAL(mkostemp)(template_, flags);
}
int mkostemp64(char* template_, int flags) {
    if (template_point(template_, "mkostemp64"))
        NO_SPACE(-1);
    return REAL(mkostemp64)(template_, flags);
}
char* mkdtemp(char* template_) {
    if (template_point(template_, "mkdtemp"))
        NO_SPACE(NULL);
    return REAL(mkdtemp)(template_);
}

// Reads of the one file named for them: counted apart, and at the chosen one failed.
static int read_point(int fd, const char* call) {
    struct stat info;
    if (!read_file_known || fd < 0 || fstat(fd, &info) != 0 || info.st_dev != read_file_device ||
        info.st_ino != read_file_inode)
        return 0;
    const long point = __atomic_add_fetch(&reads, 1, __ATOMIC_SEQ_CST);
    write_log(point, kRead, call, "", NULL);
    if (point != fault_at)
        return 0;
    return fault_kind == kReadError ? EIO : fault_kind == kShortRead ? -1 : 0;
}

// A read that is to fail answers so; one that is to find the file's end reads nothing.
#define READ_POINT(fd, call)                                                                       \
    do {                                                                                           \
        const int outcome = read_point(fd, call);                                                  \
        if (outcome > 0) {                                                                         \
            errno = outcome;                                                                       \
            return -1;                                                                             \
        }                                                                                          \
        if (outcome < 0)                                                                           \
            return 0;                                                                              \
    } while (0)

static int fd_point(int fd, enum call_class class_, const char* call) {
    char where[PATH_MAX];
    return watched_fd(fd, where) != NULL && fault_point(class_, call, where, NULL);
}

ssize_t write(int fd, const void* bytes, size_t count) {
    if (fd_point(fd, kSpace, "write"))
        NO_SPACE(-1);
    return REAL(write)(fd, bytes, count);
}
ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    if (fd_point(fd, kSpace, "pwrite"))
        NO_SPACE(-1);
    return REAL(pwrite)(fd, bytes, count, offset);
}
ssize_t pwrite64(int fd, const void* bytes, size_t count, off64_t offset) {
    if (fd_point(fd, kSpace, "pwrite64"))
        NO_SPACE(-1);
    return REAL(pwrite64)(fd, bytes, count, offset);
}
ssize_t writev(int fd, const struct iovec* parts, int count) {
    if (fd_point(fd, kSpace, "writev"))
        NO_SPACE(-1);
    return REAL(writev)(fd, parts, count);
}
ssize_t pwritev(int fd, const struct iovec* parts, int count, off_t offset) {
    if (fd_point(fd, kSpace, "pwritev"))
        NO_SPACE(-1);
    return REAL(pwritev)(fd, parts, count, offset);
}
int ftruncate(int fd, off_t length) {
    if (fd_point(fd, kSpace, "ftruncate"))
        NO_SPACE(-1);
    return REAL(ftruncate)(fd, length);
}
int ftruncate64(int fd, off64_t length) {
    if (fd_point(fd, kSpace, "ftruncate64"))
        NO_SPACE(-1);
    return REAL(ftruncate64)(fd, length);
}
int truncate(const char* path, off_t length) {
    char where[PATH_MAX];
    if (watched_at(AT_FDCWD, path, where) && fault_point(kSpace, "truncate", where, NULL))
        NO_SPACE(-1);
    return REAL(truncate)(path, length);
}
int fallocate(int fd, int mode, off_t offset, off_t length) {
    if (fd_point(fd, kSpace, "fallocate"))
        NO_SPACE(-1);
    return REAL(fallocate)(fd, mode, offset, length);
}
int posix_fallocate(int fd, off_t offset, off_t length) {
    // Answers the error rather than setting errno.
    return fd_point(fd, kSpace, "posix_fallocate") ? fault_error
                                                   : REAL(posix_fallocate)(fd, offset, length);
}
int posix_fallocate64(int fd, off64_t offset, off64_t length) {
    return fd_point(fd, kSpace, "posix_fallocate64") ? fault_error
                                                     : REAL(posix_fallocate64)(fd, offset, length);
}
ssize_t sendfile(int out, int in, off_t* offset, size_t count) {
    if (fd_point(out, kSpace, "sendfile"))
        NO_SPACE(-1);
    return REAL(sendfile)(out, in, offset, count);
}
ssize_t sendfile64(int out, int in, off64_t* offset, size_t count) {
    if (fd_point(out, kSpace, "sendfile64"))
        NO_SPACE(-1);
    return REAL(sendfile64)(out, in, offset, count);
}
ssize_t copy_file_range(int in, off64_t* in_offset, int out, off64_t* out_offset, size_t count,
                        unsigned flags) {
    READ_POINT(in, "copy_file_range");
    if (fd_point(out, kSpace, "copy_file_range"))
        NO_SPACE(-1);
    return REAL(copy_file_range)(in, in_offset, out, out_offset, count, flags);
}

// Buffered writes reach the file inside the C library; the call that hands them over counts.
size_t fwrite(const void* bytes, size_t size, size_t count, FILE* stream) {
    if (size * count > 0 && fd_point(fileno(stream), kSpace, "fwrite"))
        NO_SPACE(0);
    return REAL(fwrite)(bytes, size, count, stream);
}
int fflush(FILE* stream) {
    if (stream != NULL && __fpending(stream) > 0 && fd_point(fileno(stream), kSpace, "fflush"))
        NO_SPACE(EOF);
    return REAL(fflush)(stream);
}
int fclose(FILE* stream) {
    if (__fpending(stream) > 0 && fd_point(fileno(stream), kSpace, "fclose")) {
        __fpurge(stream);
        REAL(fclose)(stream);
        NO_SPACE(EOF);
    }
    return REAL(fclose)(stream);
}

// Makes the folders of `path`, the copies' folder among them, by the system call itself: the
// copies are no change of the program's.
static void make_parent_folders(char* path) {
    for (char* slash = path + 1; (slash = strchr(slash, '/')) != NULL; ++slash) {
        *slash = '\0';
        syscall(SYS_mkdirat, AT_FDCWD, path, 0700);
        *slash = '/';
    }
}

// The bytes of a watched file as the sync about to run puts them on the disk.
static void keep_synced_copy(int fd) {
    char where[PATH_MAX];
    struct stat status;
    if (synced_copies[0] == '\0' || watched_fd(fd, where) == NULL || fstat(fd, &status) != 0 ||
        !S_ISREG(status.st_mode))
        return;
    char copy[PATH_MAX * 2], link[64];
    snprintf(copy, sizeof copy, "%s%s", synced_copies, where + watch_length);
    make_parent_folders(copy);
    // Read through a descriptor of its own: the program's may be open for writing only.
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const int in = (int)syscall(SYS_openat, AT_FDCWD, link, O_RDONLY | O_CLOEXEC);
    const int out =
        (int)syscall(SYS_openat, AT_FDCWD, copy, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    char bytes[65536];
    ssize_t count;
    for (off_t offset = 0;
         in >= 0 && out >= 0 && (count = pread(in, bytes, sizeof bytes, offset)) > 0;
         offset += count)
        syscall(SYS_write, out, bytes, (size_t)count);
    if (in >= 0)
        syscall(SYS_close, in);
    if (out >= 0)
        syscall(SYS_close, out);
}

int fsync(int fd) {
    if (fd_point(fd, kSync, "fsync"))
        NO_SPACE(-1);
    keep_synced_copy(fd);
    return REAL(fsync)(fd);
}
int fdatasync(int fd) {
    if (fd_point(fd, kSync, "fdatasync"))
        NO_SPACE(-1);
    keep_synced_copy(fd);
    return REAL(fdatasync)(fd);
}
int syncfs(int fd) {
    if (fd_point(fd, kSync, "syncfs"))
        NO_SPACE(-1);
    return REAL(syncfs)(fd);
}

// The descriptor is closed either way, as the kernel does when a close reports an error.
int close(int fd) {
    const int flags = watch_length > 0 ? fcntl(fd, F_GETFL) : -1;
    const int written = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
    const int failing = written && fd_point(fd, kClose, "close");
    const int closed = REAL(close)(fd);
    if (failing)
        NO_SPACE(-1);
    return closed;
}

ssize_t read(int fd, void* bytes, size_t count) {
    READ_POINT(fd, "read");
    return REAL(read)(fd, bytes, count);
}
ssize_t pread(int fd, void* bytes, size_t count, off_t offset) {
    READ_POINT(fd, "pread");
    return REAL(pread)(fd, bytes, count, offset);
}
ssize_t pread64(int fd, void* bytes, size_t count, off64_t offset) {
    READ_POINT(fd, "pread64");
    return REAL(pread64)(fd, bytes, count, offset);
}
ssize_t readv(int fd, const struct iovec* parts, int count) {
    READ_POINT(fd, "readv");
    return REAL(readv)(fd, parts, count);
}
ssize_t preadv(int fd, const struct iovec* parts, int count, off_t offset) {
    READ_POINT(fd, "preadv");
    return REAL(preadv)(fd, parts, count, offset);
}

static int path_point(int dirfd, const char* path, enum call_class class_, const char* call) {
    char where[PATH_MAX];
    return watched_at(dirfd, path, where) != NULL && fault_point(class_, call, where, NULL);
}

// A call that names two paths counts when either is watched.
static int two_path_point(int from_dir, const char* from, int to_dir, const char* to,
                          enum call_class class_, const char* call) {
    char first[PATH_MAX], second[PATH_MAX];
    const int watched_first = watched_at(from_dir, from, first) != NULL;
    const int watched_second = watched_at(to_dir, to, second) != NULL;
    if (!watched_first && !watched_second)
        return 0;
    if (!watched_first)
        absolute(from_dir, from, first);
    if (!watched_second)
        absolute(to_dir, to, second);
    return fault_point(class_, call, first, second);
}

int rename(const char* from, const char* to) {
    two_path_point(AT_FDCWD, from, AT_FDCWD, to, kChange, "rename");
    return REAL(rename)(from, to);
}
int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    two_path_point(from_dir, from, to_dir, to, kChange, "renameat");
    return REAL(renameat)(from_dir, from, to_dir, to);
}
int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
    two_path_point(from_dir, from, to_dir, to, kChange, "renameat2");
    return REAL(renameat2)(from_dir, from, to_dir, to, flags);
}
int link(const char* from, const char* to) {
    if (two_path_point(AT_FDCWD, from, AT_FDCWD, to, kSpace, "link"))
        NO_SPACE(-1);
    return REAL(link)(from, to);
}
int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    if (two_path_point(from_dir, from, to_dir, to, kSpace, "linkat"))
        NO_SPACE(-1);
    return REAL(linkat)(from_dir, from, to_dir, to, flags);
}
int symlink(const char* target, const char* path) {
    if (path_point(AT_FDCWD, path, kSpace, "symlink"))
        NO_SPACE(-1);
    return REAL(symlink)(target, path);
}
int symlinkat(const char* target, int dirfd, const char* path) {
    if (path_point(dirfd, path, kSpace, "symlinkat"))
        NO_SPACE(-1);
    return REAL(symlinkat)(target, dirfd, path);
}
int mkdir(const char* path, mode_t mode) {
    if (path_point(AT_FDCWD, path, kSpace, "mkdir"))
        NO_SPACE(-1);
    return REAL(mkdir)(path, mode);
}
int mkdirat(int dirfd, const char* path, mode_t mode) {
    if (path_point(dirfd, path, kSpace, "mkdirat"))
        NO_SPACE(-1);
    return REAL(mkdirat)(dirfd, path, mode);
}
int unlink(const char* path) {
    path_point(AT_FDCWD, path, kChange, "unlink");
    return REAL(unlink)(path);
}
int unlinkat(int dirfd, const char* path, int flags) {
    path_point(dirfd, path, kChange, "unlinkat");
    return REAL(unlinkat)(dirfd, path, flags);
}
int rmdir(const char* path) {
    path_point(AT_FDCWD, path, kChange, "rmdir");
    return REAL(rmdir)(path);
}
int remove(const char* path) {
    path_point(AT_FDCWD, path, kChange, "remove");
    return REAL(remove)(path);
}
int chmod(const char* path, mode_t mode) {
    path_point(AT_FDCWD, path, kChange, "chmod");
    return REAL(chmod)(path, mode);
}
int fchmod(int fd, mode_t mode) {
    fd_point(fd, kChange, "fchmod");
    return REAL(fchmod)(fd, mode);
}
int fchmodat(int dirfd, const char* path, mode_t mode, int flags) {
    path_point(dirfd, path, kChange, "fchmodat");
    return REAL(fchmodat)(dirfd, path, mode, flags);
}
