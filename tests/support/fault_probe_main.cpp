// Replaces a file in the folder given as its argument the careful way, with the calls the fault
// tests watch: reads "file", writes "new" beside it, syncs and closes that, renames it over
// "file", syncs the folder. Exits 0 when done, 1 when a call failed.
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    const std::string staged = folder + "/file.new";
    const int old = open((folder + "/file").c_str(), O_RDONLY | O_CLOEXEC);
    char read_bytes[16];
    const bool read_whole = old >= 0 && read(old, read_bytes, sizeof read_bytes) > 0;
    if (old >= 0)
        close(old);
    if (!read_whole)
        return 1;
    const int fd = open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 1;
    const char bytes[] = "new";
    bool written =
        write(fd, bytes, std::strlen(bytes)) == ssize_t(std::strlen(bytes)) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (!written) {
        unlink(staged.c_str());
        return 1;
    }
    if (std::rename(staged.c_str(), (folder + "/file").c_str()) != 0)
        return 1;
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && fsync(dir) == 0;
    if (dir >= 0)
        close(dir);
    return synced ? 0 : 1;
}
