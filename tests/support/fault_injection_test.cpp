/*
 * Checks the fault shim against the fault_probe program in a scratch folder whose "file" holds
 * "old". The tests cover the logged call sequence and a kill, a full disk, an input-output error
 * or a failed read at each numbered point. After each one they check that the probe's exit code
 * and what it leaves behind, old content or new, match that point. A last test fills a real small
 * tmpfs so that the probe runs out of space without any injected fault.
 */
#include "support/fault_injection.h"
#include "support/scratch_folder.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using test_support::Fault;
using test_support::FaultCall;
using test_support::read_file;

const std::string kProbe = TEST_PROGRAM_FOLDER "/fault_probe";

class FaultInjection : public ::testing::Test {
protected:
    FaultInjection() {
        fs::create_directory(folder_);
        test_support::write_file(folder_ / "file", "old");
    }

    test_support::FaultRun run(Fault fault = Fault::kNone, long at = 0) {
        return test_support::run_with_fault({kProbe, folder_.string()}, folder_, fault, at);
    }

    // scratch_ is declared before folder_, so it is built first; folder_'s initializer needs its
    // path.
    test_support::ScratchFolder scratch_;
    fs::path folder_ = scratch_ / "watched";
};

TEST_F(FaultInjection, CountsTheChangesBelowTheFolderAndSeesItsSyncs) {
    const test_support::FaultRun counted = run();
    EXPECT_EQ(counted.exit_code, 0);
    EXPECT_FALSE(counted.killed);
    // The three changes are the open that creates file.new, the write, and the rename. The
    // read-only opens and their closes are never logged. The file's fsync, its close and the
    // folder's fsync are logged but not counted as changes.
    ASSERT_EQ(counted.changes(), 3); // create, write, rename
    std::vector<std::string> calls;
    for (const FaultCall& call : counted.calls)
        calls.push_back(call.call + (call.kind == FaultCall::Kind::kSync ? "!" : ""));
    EXPECT_EQ(calls,
              (std::vector<std::string>{"open", "write", "fsync!", "close", "rename", "fsync!"}));
    EXPECT_EQ(counted.calls[4].second_path, fs::canonical(folder_) / "file");
    EXPECT_EQ(read_file(folder_ / "file"), "new");
}

TEST_F(FaultInjection, KillsBeforeTheChosenChange) {
    struct Case {
        long at;
        bool staged_left;
        const char* file;
    };
    // A kill before change 1 comes before file.new is created. Before change 2 it leaves file.new
    // empty, and before change 3 it leaves file.new holding "new" with the rename never done.
    const Case cases[] = {
        /* 0*/ {1, false, "old"},
        /* 1*/ {2, true, "old"},
        /* 2*/ {3, true, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        test_support::write_file(folder_ / "file", "old");
        fs::remove(folder_ / "file.new");
        const test_support::FaultRun killed = run(Fault::kKill, c.at);
        EXPECT_TRUE(killed.killed);
        EXPECT_EQ(killed.changes(), c.at);
        EXPECT_EQ(fs::exists(folder_ / "file.new"), c.staged_left);
        EXPECT_EQ(read_file(folder_ / "file"), c.file);
    }
}

TEST_F(FaultInjection, AFullDiskFailsEverySpaceTakingCallFromTheChosenOne) {
    // Space call 1 is the creating open and 2 is the write. When the open fails, no file.new is
    // made; when the write fails, the probe removes file.new. Either way it exits 1.
    for (long at = 1; at <= 2; ++at) {
        SCOPED_TRACE(at);
        const test_support::FaultRun full = run(Fault::kNoSpace, at);
        EXPECT_FALSE(full.killed);
        EXPECT_EQ(full.exit_code, 1);
        EXPECT_EQ(read_file(folder_ / "file"), "old");
        EXPECT_FALSE(fs::exists(folder_ / "file.new"));
    }
}

// Each input-output call, failed alone: the probe notices it, and only a failure after the
// rename finds the new file in place.
TEST_F(FaultInjection, AnInputOutputErrorFailsTheChosenCallAlone) {
    const long calls = run().io_calls();
    // The five are the creating open, the write, the file's fsync, its close and the folder's
    // fsync. Only the fifth comes after the rename, which is why "file" is rewritten with "old"
    // before every run.
    ASSERT_EQ(calls, 5); // create, write, sync, close, folder sync
    for (long at = 1; at <= calls; ++at) {
        SCOPED_TRACE(at);
        test_support::write_file(folder_ / "file", "old");
        const test_support::FaultRun failed = run(Fault::kIoError, at);
        EXPECT_EQ(failed.exit_code, 1);
        EXPECT_EQ(read_file(folder_ / "file"), at == calls ? "new" : "old");
        EXPECT_FALSE(fs::exists(folder_ / "file.new"));
    }
}

TEST_F(FaultInjection, AReadOfTheNamedFileFailsOrFindsItsEnd) {
    const test_support::Environment named = {
        {test_support::kFaultReadFile, (folder_ / "file").string()}};
    const auto probe = [&](Fault fault) {
        return test_support::run_with_fault({kProbe, folder_.string()}, folder_, fault, 1, named);
    };
    // The probe reads the named file once, and "old" fits its 16-byte buffer. Both an EIO and a
    // read of nothing leave read_whole false, so the probe exits 1 before writing anything.
    EXPECT_EQ(probe(Fault::kNone).reads(), 1);
    for (const Fault fault : {Fault::kReadError, Fault::kShortRead}) {
        test_support::write_file(folder_ / "file", "old");
        EXPECT_EQ(probe(fault).exit_code, 1);
        EXPECT_EQ(read_file(folder_ / "file"), "old");
    }
}

TEST(SmallDiskTest, RunsOutOfSpaceForReal) {
    test_support::ScratchFolder scratch;
    test_support::SmallDisk disk(scratch / "disk", 1 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    fs::create_directory(disk.path() / "watched");
    test_support::write_file(disk.path() / "watched" / "file", "old");
    // With the tmpfs full, the probe cannot complete the replacement, and "file" keeps "old"; once
    // the filler is freed, the same run succeeds. Only counting is done here, and the whole disk
    // is watched.
    disk.leave_free(0);
    EXPECT_EQ(disk.free_bytes(), 0u);
    EXPECT_NE(
        test_support::run_with_fault({kProbe, (disk.path() / "watched").string()}, disk.path())
            .exit_code,
        0);
    EXPECT_EQ(read_file(disk.path() / "watched" / "file"), "old");
    disk.free_filler();
    EXPECT_EQ(
        test_support::run_with_fault({kProbe, (disk.path() / "watched").string()}, disk.path())
            .exit_code,
        0);
    EXPECT_EQ(read_file(disk.path() / "watched" / "file"), "new");
}

} // namespace
