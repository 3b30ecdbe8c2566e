#include "support/child_processes.h"
#include "support/program_copy.h"
#include "support/scratch_folder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <spawn.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A shell loop that writes into the folder for ever, as a helper still busy when its test ends.
const std::string kWriter =
    "exec </dev/null >/dev/null 2>&1; while :; do mkdir -p \"$0/written\"; done";

// The writer as a process the test started and never waited for.
void start_writer(const fs::path& folder) {
    const std::string folder_name = folder.string();
    const char* arguments[] = {"sh", "-c", kWriter.c_str(), folder_name.c_str(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawnp(&child, "sh", nullptr, nullptr, const_cast<char**>(arguments), environ),
              0);
}

// The writer as the helper that a program, since ended, started detached.
void leave_writer_behind(const fs::path& folder) {
    const std::string command = "sh -c '(" + kWriter + ") &' '" + folder.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// Programs and helpers still writing into the folder, a copy of the program folder among the
// files: once the scratch folder goes, nothing of it is left and nothing runs on.
TEST(ScratchFolderTest, EndsWhatTheTestLeftRunningAndLeavesNothing) {
    fs::path path;
    {
        test_support::ScratchFolder scratch;
        path = scratch.path();
        const test_support::ProgramCopy program(scratch / "program");
        start_writer(scratch / "userdata" / "applications");
        leave_writer_behind(scratch / "userdata" / "mime");
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(test_support::child_processes(), std::vector<pid_t>{});
}

// Something below the folder that cannot be removed: for root a mount point, for any other user
// a folder without write permission. False when neither can be made here.
bool plant_unremovable(const fs::path& folder) {
    fs::create_directories(folder / "file-inside");
    if (geteuid() == 0)
        return mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
    std::error_code error;
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec, error);
    return !error;
}

void make_removable(const fs::path& folder) {
    umount2(folder.c_str(), MNT_DETACH);
    std::error_code error;
    fs::permissions(folder, fs::perms::owner_all, error);
    fs::remove_all(folder.parent_path(), error);
}

TEST(ScratchFolderTest, AFolderLeftBehindFailsTheTestNamingIt) {
    fs::path planted;
    bool unremovable = false;
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        test_support::ScratchFolder scratch;
        planted = scratch / "stays";
        unremovable = plant_unremovable(planted);
    }
    make_removable(planted);
    if (!unremovable)
        GTEST_SKIP() << "nothing unremovable can be made here";
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(planted.parent_path()),
              std::string::npos)
        << failures.GetTestPartResult(0).message();
}

} // namespace
