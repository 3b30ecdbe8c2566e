#include "engine_fixture.h"
#include "killed_child.h"

namespace database::testing {
namespace {

constexpr int kRecords = 50 * RecordFile::kAddsPerCommit;

std::string name_of(int i) {
    return "产品" + std::to_string(i) + std::string(40, 'y');
}

// The child adds in one run and reports each group it committed through the pipe.
[[noreturn]] void add_run_in_child(const std::filesystem::path& file,
                                   const std::filesystem::path& index, int report_fd) {
    RecordFileEngine engine;
    if (!engine.open(file, "t", std::string(kPassword), {index}) || !engine.begin_add_run())
        _exit(3);
    for (int i = 1; i <= kRecords; ++i) {
        if (!engine.add_record({name_of(i), std::to_string(i), i % 2 == 0}))
            _exit(4);
        if (i % RecordFile::kAddsPerCommit == 0 && write(report_fd, "g", 1) != 1)
            _exit(5);
    }
    _exit(engine.end_add_run() ? 0 : 6);
}

class AddRun : public EngineFixture {};

TEST_F(AddRun, AKilledRunLeavesWholeCommittedGroups) {
    const KilledChild child =
        kill_child_after([this](int report_fd) { add_run_in_child(file_, index_, report_fd); }, 3);
    ASSERT_EQ(child.reports, 3);
    ASSERT_TRUE(child.killed) << "the child ended before it was killed";

    ASSERT_TRUE(open());
    const int count = engine_.record_count();
    EXPECT_GE(count, 3 * RecordFile::kAddsPerCommit);
    EXPECT_LT(count, kRecords);
    EXPECT_EQ(count % RecordFile::kAddsPerCommit, 0);
    int whole = 0;
    for (bool on = engine_.go_to_first(); on && engine_.record_number() <= count;
         on = engine_.skip()) {
        const int i = engine_.record_number();
        whole += text(1) == name_of(i) && text(2) == std::to_string(i) &&
                 engine_.read_field(3) == FieldValue(i % 2 == 0);
    }
    EXPECT_EQ(whole, count);
}

TEST_F(AddRun, EndingOrClosingARunKeepsItsAdds) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(engine_.begin_add_run());
    EXPECT_FALSE(engine_.begin_add_run()) << "one run at a time";
    add("a", "1");
    add("b", "2");
    ASSERT_TRUE(engine_.find_by_index("2"));
    EXPECT_TRUE(engine_.end_add_run());
    EXPECT_TRUE(engine_.end_add_run()) << "nothing is left to commit";
    ASSERT_TRUE(engine_.begin_add_run());
    add("c", "3");
    engine_.close_all();
    ASSERT_TRUE(open());
    EXPECT_EQ(codes(), (std::vector<std::string>{"1", "2", "3"}));
}

} // namespace
} // namespace database::testing
