#include "installer/package_check.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

// Any bytes as a package: the header read and the whole payload walk must end without a
// crash, a hang or an allocation beyond the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd_create("package", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (write(fd, data, size) == static_cast<ssize_t>(size)) {
        installer::PackageFile file = installer::PackageFile::over_descriptor(fd);
        installer::check_package(file);
    }
    close(fd);
    return 0;
}
