#include "data_folder_faults.h"
#include "database/restore_entries.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>

namespace database::testing {
namespace {

namespace fs = std::filesystem;
using test_support::Fault;
using test_support::FaultRun;

// The restore is killed before each of its changes to the program folder; the next start of
// the generator leaves the data folder wholly old or wholly new. Killed after its last change,
// the restore has put the new folder in place.
TEST_F(DataFolderFaults, ARestoreKilledAtAnyChangeIsWhollyOldOrNewAfterTheNextStart) {
    const long changes = restore().changes();
    ASSERT_GT(changes, 10);
    std::set<Whole> seen;
    for (long at = 1; at <= changes; ++at) {
        SCOPED_TRACE("restore killed before change " + std::to_string(at));
        reset_data_folder();
        EXPECT_TRUE(restore(Fault::kKill, at).killed);
        EXPECT_TRUE(start().stopped);
        seen.insert(check_whole_data_folder());
    }
    EXPECT_EQ(seen, (std::set<Whole>{Whole::kOld, Whole::kNew}));
    std::cout << "restore killed at " << changes << " points\n";
}

// A restore killed at each change leaves the program folder in one of a few layouts (the data
// folder and what stands beside it). From each, the next start is killed before each of its own
// changes and the generator started once more: the data folder is then wholly old or new.
TEST_F(DataFolderFaults, AStartKilledWhileItFinishesAKilledRestoreFinishesAtTheNextStart) {
    const long changes = restore().changes();
    std::map<std::vector<std::string>, long> last_point_of_layout;
    for (long at = 1; at <= changes; ++at) {
        reset_data_folder();
        restore(Fault::kKill, at);
        last_point_of_layout[layout()] = at;
    }
    ASSERT_GE(last_point_of_layout.size(), 4u);
    long start_points = 0;
    for (const auto& [names, restore_point] : last_point_of_layout) {
        const auto put_back = [&, at = restore_point] {
            reset_data_folder();
            restore(Fault::kKill, at);
        };
        put_back();
        const long start_changes = start().changes();
        start_points += start_changes;
        for (long at = 1; at <= start_changes; ++at) {
            SCOPED_TRACE("restore killed before change " + std::to_string(restore_point) +
                         ", its next start before change " + std::to_string(at));
            put_back();
            start(Fault::kKill, at);
            EXPECT_TRUE(start().stopped);
            check_whole_data_folder();
        }
    }
    std::cout << last_point_of_layout.size() << " layouts, start killed at " << start_points
              << " points\n";
}

// From each call that takes space on, every such call of the restore fails as on a full disk:
// the restore reports the failure and leaves the old folder, or, when only calls after its last
// one failed, reports success with the new one. The next start finds it so.
TEST_F(DataFolderFaults, ARestoreOnAFullDiskReportsWhatItLeaves) {
    const long space_calls = restore().space_calls();
    ASSERT_GT(space_calls, 5);
    for (long at = 1; at <= space_calls + 1; ++at) {
        SCOPED_TRACE("the disk full from space-taking call " + std::to_string(at));
        reset_data_folder();
        const FaultRun full = restore(Fault::kNoSpace, at);
        EXPECT_FALSE(full.killed);
        const Whole expected = at <= space_calls ? Whole::kOld : Whole::kNew;
        EXPECT_EQ(full.exit_code, expected == Whole::kNew ? 0 : 1);
        EXPECT_EQ(check_whole_data_folder(), expected);
        EXPECT_TRUE(start().stopped);
        EXPECT_EQ(check_whole_data_folder(), expected);
    }
    std::cout << "disk full from " << space_calls << " points\n";
}

// The same program folder on a small disk of its own, filled to a few levels around what the
// restore needs; the generator starts there with the disk as full as the restore left it.
class DataFolderFaultsOnASmallDisk : public DataFolderFaults {
protected:
    void SetUp() override {
        const std::uintmax_t programs =
            fs::file_size(test_support::built_program_folder() / "zorvik") +
            fs::file_size(test_support::built_program_folder() / "wendrel") + (16 << 20);
        disk_.emplace(scratch_ / "disk", programs + kFreeSpaceMargin + (16 << 20));
        if (!disk_->mounted())
            GTEST_SKIP() << "mounting a tmpfs needs root";
        make_folders(disk_->path() / "program");
    }

    std::optional<test_support::SmallDisk> disk_;
};

TEST_F(DataFolderFaultsOnASmallDisk, ARestoreOnAFilledDiskIsWhollyOldOrNew) {
    const std::uint64_t archive = fs::file_size(archive_);
    struct Level {
        std::uint64_t free;
        Whole expected;
    };
    const Level levels[] = {
        /* 0*/ {0, Whole::kOld},
        /* 1*/ {64 << 10, Whole::kOld},
        /* 2 below the margin that a restore leaves free */ {kFreeSpaceMargin, Whole::kOld},
        /* 3*/ {kFreeSpaceMargin + (4 << 20) + 64 * archive, Whole::kNew},
    };
    for (const Level& level : levels) {
        SCOPED_TRACE(std::to_string(level.free) + " bytes free");
        disk_->free_filler();
        reset_data_folder();
        disk_->leave_free(level.free);
        const FaultRun run = restore();
        EXPECT_EQ(run.exit_code, level.expected == Whole::kNew ? 0 : 1);
        EXPECT_EQ(check_whole_data_folder(), level.expected);
        EXPECT_TRUE(start().stopped);
        EXPECT_EQ(check_whole_data_folder(), level.expected);
    }
}

} // namespace
} // namespace database::testing
