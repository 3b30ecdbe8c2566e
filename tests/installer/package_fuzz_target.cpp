/*
 * Fuzz entry for the package reader: copies the input into an anonymous memory file and runs the
 * full package check over that descriptor, ignoring its result. With LIBFUZZER_ENTRY defined, the
 * libFuzzer hook calls it.
 */
#include "installer/fuzz_targets.h"
#include "installer/package_check.h"

#include <sys/mman.h>
#include <unistd.h>

void fuzz_package_reader(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd_create("package", MFD_CLOEXEC);
    if (fd < 0)
        return;
    // A short write skips the check; the descriptor is closed either way.
    if (write(fd, data, size) == static_cast<ssize_t>(size)) {
        installer::PackageFile file = installer::PackageFile::over_descriptor(fd);
        installer::check_package(file);
    }
    close(fd);
}

#ifdef LIBFUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_package_reader(data, size);
    return 0;
}
#endif
