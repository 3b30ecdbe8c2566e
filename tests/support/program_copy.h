#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// A copy of the built program folder (programs, setup library, help, delivered data) in a
// folder of the test's, so that no test starts from or writes into the folder a user runs.
// Programs are hard links where the disk allows (nothing writes them), every other file a copy;
// the database is the delivered empty one.
class ProgramCopy {
public:
    explicit ProgramCopy(const std::filesystem::path& folder);

    const std::filesystem::path& path() const { return folder_; }
    std::filesystem::path operator/(const std::string& name) const { return folder_ / name; }

private:
    std::filesystem::path folder_;
};

// The folder the build lays out for users; tests only read it.
std::filesystem::path built_program_folder();

} // namespace test_support
