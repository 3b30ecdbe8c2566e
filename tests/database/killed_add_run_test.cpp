/*
 * Tests add runs. A child adding inside one run is killed partway through a step by
 * kill_child_in_step, and the reopened file may then hold only whole groups of
 * RecordFile::kAddsPerCommit records. A second test checks that ending a run, or closing the
 * engine with a run still open, keeps every record added in it.
 */
#include "engine_fixture.h"
#include "killed_child.h"
#include "numbered_records.h"

namespace database::testing {
namespace {

// Fifty groups, so the child is still adding when it is killed in step 4.
constexpr int kRecords = 50 * RecordFile::kAddsPerCommit;

// The child adds in one run, a group a step.
[[noreturn]] void add_run_in_child(const std::filesystem::path& file,
                                   const std::filesystem::path& index, StepReports& steps) {
    RecordFileEngine engine;
    if (!engine.open(file, "t", std::string(kPassword), {index}) || !engine.begin_add_run())
        _exit(3);
    for (int i = 1; i <= kRecords; ++i) {
        // With i from 1, this holds at 1, kAddsPerCommit + 1, and so on, so step n adds group n.
        if (i % RecordFile::kAddsPerCommit == 1)
            steps.begin_step();
        if (!engine.add_record(numbered_record(i)))
            _exit(4);
    }
    _exit(engine.end_add_run() ? 0 : 6);
}

class AddRun : public EngineFixture {};

TEST_F(AddRun, AKilledRunLeavesWholeCommittedGroups) {
    constexpr int kKilledInStep = 4;
    const KilledChild child = kill_child_in_step(
        [this](StepReports& steps) { add_run_in_child(file_, index_, steps); }, kKilledInStep);
    ASSERT_EQ(child.steps, kKilledInStep);
    ASSERT_TRUE(child.killed) << "the child ended before it was killed";

    ASSERT_TRUE(open());
    const int count = engine_.record_count();
    // Killed in step 4, groups 1 to 3 are done, so between 3 and 4 whole groups remain and never
    // part of one.
    EXPECT_GE(count, (kKilledInStep - 1) * RecordFile::kAddsPerCommit);
    EXPECT_LE(count, kKilledInStep * RecordFile::kAddsPerCommit);
    EXPECT_EQ(count % RecordFile::kAddsPerCommit, 0);
    EXPECT_EQ(whole_numbered_records(engine_, count), count);
}

TEST_F(AddRun, EndingOrClosingARunKeepsItsAdds) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(engine_.begin_add_run());
    EXPECT_FALSE(engine_.begin_add_run()) << "one run at a time";
    add("a", "1");
    add("b", "2");
    ASSERT_TRUE(engine_.find_by_index("2"));
    EXPECT_TRUE(engine_.end_add_run());
    // A second end, with nothing left to commit, still succeeds.
    EXPECT_TRUE(engine_.end_add_run()) << "nothing is left to commit";
    ASSERT_TRUE(engine_.begin_add_run());
    add("c", "3");
    // The run is still open here, so closing must keep the add of c.
    engine_.close_all();
    ASSERT_TRUE(open());
    EXPECT_EQ(codes(), (std::vector<std::string>{"1", "2", "3"}));
}

} // namespace
} // namespace database::testing
