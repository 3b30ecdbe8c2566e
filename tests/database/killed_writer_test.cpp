/*
 * Kills a child engine while it writes, at a step chosen through kill_child_in_step, and checks
 * the file it leaves behind. After single adds, the reopened file holds only whole numbered
 * records, within one step of the kill, and takes further adds. After deletes from the front, the
 * remaining records are whole and in order, and none is left marked. Each test also kills after a
 * slow parent's pause; begin_step's wait for the parent's answer still keeps the child within the
 * killed step.
 */
#include "engine_fixture.h"
#include "killed_child.h"
#include "numbered_records.h"

namespace database::testing {
namespace {

constexpr int kRecords = 10000;
constexpr int kAddsPerStep = 200;

// The child adds records one by one, in steps of kAddsPerStep.
[[noreturn]] void add_records_in_child(const std::filesystem::path& file,
                                       const std::filesystem::path& index, StepReports& steps) {
    RecordFileEngine engine;
    if (!engine.open(file, "t", std::string(kPassword), {index}))
        _exit(3);
    for (int i = 1; i <= kRecords; ++i) {
        // Steps begin at records 1, 201, 401, and so on, so step n adds records 200(n-1)+1 to
        // 200n.
        if (i % kAddsPerStep == 1)
            steps.begin_step();
        if (!engine.add_record(numbered_record(i)))
            _exit(4);
    }
    _exit(0);
}

// A parent slowed down between the child's report and the kill, as a loaded machine may slow
// it: long enough for a child that went on unchecked to do many more steps.
constexpr std::chrono::microseconds kSlowParent = std::chrono::seconds(3);

class KilledWriter : public EngineFixture {};

TEST_F(KilledWriter, LeavesOnlyWholeRecordsThatOpenAgain) {
    constexpr int kKilledInStep = 11;
    for (const std::chrono::microseconds pause : {std::chrono::microseconds{}, kSlowParent}) {
        SCOPED_TRACE("killed " + std::to_string(pause.count()) + " us into the step");
        // Each pass starts from a new, empty file so that the first pass's records do not count in
        // the second.
        std::filesystem::remove(file_);
        ASSERT_TRUE(RecordFile::create(file_, fields_, std::string(kPassword)));
        const KilledChild child = kill_child_in_step(
            [this](StepReports& steps) { add_records_in_child(file_, index_, steps); },
            kKilledInStep, pause);
        ASSERT_EQ(child.steps, kKilledInStep);
        ASSERT_TRUE(child.killed) << "the child ended before it was killed";

        ASSERT_TRUE(open());
        const int count = engine_.record_count();
        // Killed in step 11: steps 1 to 10, 2000 records, are done, and no more than the 2200 up
        // to the end of step 11 can be there.
        EXPECT_GE(count, (kKilledInStep - 1) * kAddsPerStep);
        EXPECT_LE(count, kKilledInStep * kAddsPerStep);
        EXPECT_EQ(whole_numbered_records(engine_, count), count);
        // Adding goes on where the killed writer stopped.
        ASSERT_TRUE(engine_.add_record(numbered_record(count + 1)));
        ASSERT_TRUE(engine_.find_by_index(std::to_string(count)));
        EXPECT_EQ(engine_.record_number(), count);
        engine_.close_all();
    }
}

// The child deletes the records one by one from the first, as the database window does, one
// delete a step.
[[noreturn]] void delete_records_in_child(const std::filesystem::path& file,
                                          const std::filesystem::path& index, StepReports& steps) {
    RecordFileEngine engine;
    if (!engine.open(file, "t", std::string(kPassword), {index}))
        _exit(3);
    for (int i = 1; i <= kRecords; ++i) {
        steps.begin_step();
        // Each delete starts from the first record and finds code i, so codes 1 to i-1 are gone
        // when step i begins.
        if (!engine.go_to_first() || !engine.find_by_index(std::to_string(i)) ||
            !engine.delete_and_purge())
            _exit(4);
    }
    _exit(0);
}

TEST_F(KilledWriter, AKilledDeleteLeavesTheRecordWholeOrGone) {
    constexpr int kFirstKilledStep = 4;
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::filesystem::remove(file_);
        ASSERT_TRUE(RecordFile::create(file_, fields_, std::string(kPassword)));
        ASSERT_TRUE(open());
        ASSERT_TRUE(engine_.begin_add_run());
        // The file is refilled for each trial in one add run, with no kill.
        for (int i = 1; i <= kRecords; ++i)
            ASSERT_TRUE(engine_.add_record(numbered_record(i)));
        ASSERT_TRUE(engine_.end_add_run());
        engine_.close_all();

        const KilledChild child = kill_child_in_step(
            [this](StepReports& steps) { delete_records_in_child(file_, index_, steps); },
            kFirstKilledStep + trial, trial % 4 == 3 ? kSlowParent : std::chrono::microseconds{});
        ASSERT_TRUE(child.killed) << "the child ended before it was killed";
        // No record may be left marked for deletion without being purged.
        EXPECT_EQ(marked_records(file_, kPassword), 0);

        ASSERT_TRUE(open());
        const std::vector<std::string> left = codes();
        const int deleted = kRecords - static_cast<int>(left.size());
        // Each finished step deleted one record, and the killed step's delete either happened
        // whole or not at all.
        EXPECT_GE(deleted, child.steps - 1);
        EXPECT_LE(deleted, child.steps);
        // The rest must be codes deleted+1 onward in order: with 5 deleted, the left codes are 6,
        // 7, and so on.
        for (std::size_t k = 0; k < left.size(); ++k)
            ASSERT_EQ(left[k], std::to_string(deleted + 1 + static_cast<int>(k)));
        engine_.close_all();
    }
}

} // namespace
} // namespace database::testing
