#include "engine_fixture.h"
#include "killed_child.h"

namespace database::testing {
namespace {

constexpr int kRecords = 10000;
constexpr int kReportEvery = 200;

std::string name_of(int i) {
    return "产品" + std::to_string(i) + std::string(40, 'x');
}

// The child adds records one by one and reports its progress through the pipe.
[[noreturn]] void add_records_in_child(const std::filesystem::path& file,
                                       const std::filesystem::path& index, int report_fd) {
    RecordFileEngine engine;
    if (!engine.open(file, "t", std::string(kPassword), {index}))
        _exit(3);
    for (int i = 1; i <= kRecords; ++i) {
        if (!engine.add_record({name_of(i), std::to_string(i), i % 2 == 0}))
            _exit(4);
        if (i % kReportEvery == 0 && write(report_fd, "r", 1) != 1)
            _exit(5);
    }
    _exit(0);
}

class KilledWriter : public EngineFixture {};

TEST_F(KilledWriter, LeavesOnlyWholeRecordsThatOpenAgain) {
    const KilledChild child = kill_child_after(
        [this](int report_fd) { add_records_in_child(file_, index_, report_fd); }, 10);
    ASSERT_EQ(child.reports, 10);
    ASSERT_TRUE(child.killed) << "the child ended before it was killed";

    ASSERT_TRUE(open());
    const int count = engine_.record_count();
    EXPECT_GE(count, 10 * kReportEvery);
    EXPECT_LT(count, kRecords);
    int whole = 0;
    for (bool on = engine_.go_to_first(); on && engine_.record_number() <= count;
         on = engine_.skip()) {
        const int i = engine_.record_number();
        whole += text(1) == name_of(i) && text(2) == std::to_string(i) &&
                 engine_.read_field(3) == FieldValue(i % 2 == 0);
    }
    EXPECT_EQ(whole, count);
    // Adding goes on where the killed writer stopped.
    add(name_of(count + 1), std::to_string(count + 1));
    ASSERT_TRUE(engine_.find_by_index(std::to_string(count)));
    EXPECT_EQ(engine_.record_number(), count);
}

// The child deletes the records one by one from the first, as the database window does, and
// reports each delete through the pipe.
[[noreturn]] void delete_records_in_child(const std::filesystem::path& file,
                                          const std::filesystem::path& index, int report_fd) {
    RecordFileEngine engine;
    if (!engine.open(file, "t", std::string(kPassword), {index}))
        _exit(3);
    for (int i = 1; i <= kRecords; ++i) {
        if (!engine.go_to_first() || !engine.find_by_index(std::to_string(i)) ||
            !engine.delete_and_purge())
            _exit(4);
        if (write(report_fd, "d", 1) != 1)
            _exit(5);
    }
    _exit(0);
}

TEST_F(KilledWriter, AKilledDeleteLeavesTheRecordWholeOrGone) {
    constexpr int kReports = 3;
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::filesystem::remove(file_);
        ASSERT_TRUE(RecordFile::create(file_, fields_, std::string(kPassword)));
        ASSERT_TRUE(open());
        ASSERT_TRUE(engine_.begin_add_run());
        for (int i = 1; i <= kRecords; ++i)
            add(name_of(i), std::to_string(i));
        ASSERT_TRUE(engine_.end_add_run());
        engine_.close_all();

        const KilledChild child = kill_child_after(
            [this](int report_fd) { delete_records_in_child(file_, index_, report_fd); },
            kReports + trial);
        ASSERT_TRUE(child.killed) << "the child ended before it was killed";
        EXPECT_EQ(marked_records(file_, kPassword), 0);

        ASSERT_TRUE(open());
        const std::vector<std::string> left = codes();
        const int deleted = kRecords - static_cast<int>(left.size());
        EXPECT_GE(deleted, child.reports);
        EXPECT_LE(deleted, child.reports + 1);
        for (std::size_t k = 0; k < left.size(); ++k)
            ASSERT_EQ(left[k], std::to_string(deleted + 1 + static_cast<int>(k)));
        engine_.close_all();
    }
}

} // namespace
} // namespace database::testing
