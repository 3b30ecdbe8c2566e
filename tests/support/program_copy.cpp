#include "support/program_copy.h"

#include <array>
#include <system_error>

namespace test_support {
namespace {

namespace fs = std::filesystem;

// What the build delivers into the program folder; the programs write the rest themselves.
constexpr std::array kPrograms = {"zorvik", "zorvik_formulas", "wendrel", "libsetup.so"};
constexpr std::array kResources = {"Zorvik.chm", "help"};

void link_or_copy(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_hard_link(from, to, error);
    if (error)
        fs::copy_file(from, to);
}

} // namespace

fs::path built_program_folder() {
    return PROGRAM_FOLDER;
}

ProgramCopy::ProgramCopy(const fs::path& folder) : folder_(folder) {
    const fs::path built = built_program_folder();
    fs::create_directories(folder_);
    for (const char* program : kPrograms)
        link_or_copy(built / program, folder_ / program);
    for (const char* resource : kResources)
        fs::copy(built / resource, folder_ / resource, fs::copy_options::recursive);
    // The delivered empty database, never the one a user works with.
    fs::copy(fs::path(DELIVERED_DATA_FOLDER) / "data", folder_ / "data",
             fs::copy_options::recursive);
}

} // namespace test_support
