#include "database/admin_database.h"
#include "database/password_hash.h"
#include "killed_child.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace database::testing {
namespace {

namespace fs = std::filesystem;

// The state a killed creation may leave: no admin file, or a whole one that opens with its
// key and holds the hashes of the defaults.
void expect_no_file_or_a_whole_one(const fs::path& folder, const DatabaseSettings& settings) {
    const fs::path file = admin_database_file(folder);
    if (!fs::exists(file))
        return;
    RecordFileEngine engine;
    ASSERT_TRUE(engine.open(file, kAdminAlias, settings.admin_file_password));
    ASSERT_EQ(engine.record_count(), 1);
    EXPECT_TRUE(entered_password_matches(engine, kLoginPassword, settings.default_login_password));
    EXPECT_TRUE(entered_password_matches(engine, kQueryPassword, settings.default_query_password));
}

TEST(KilledAdminCreation, LeavesNoAdminFileOrAWholeKeyedOne) {
    test_support::ScratchFolder scratch;
    fs::create_directories(scratch / "data");
    const DatabaseSettings settings;

    // How long one creation takes here decides the moments to kill it at.
    const auto start = std::chrono::steady_clock::now();
    {
        RecordFileEngine engine;
        ASSERT_TRUE(create_admin_database(engine, scratch.path(), settings));
    }
    const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    std::mt19937 random(20261216);
    // Other tests may slow the children down: the moments reach twice as far.
    std::uniform_int_distribution<long> moment(0, duration.count() * 2);

    // The child waits in its first step and creates in its second.
    const auto create_in_child = [&](StepReports& steps) {
        steps.begin_step();
        steps.begin_step();
        RecordFileEngine engine;
        _exit(create_admin_database(engine, scratch.path(), settings) ? 0 : 1);
    };
    int none = 0;
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        fs::remove(admin_database_file(scratch.path()));
        // The first kill comes before the child can have made anything.
        const KilledChild child =
            trial == 0
                ? kill_child_in_step(create_in_child, 1)
                : kill_child_in_step(create_in_child, 2, std::chrono::microseconds(moment(random)));
        // A child that ended before the kill made its file.
        EXPECT_TRUE(child.killed || child.exit_code == 0);
        expect_no_file_or_a_whole_one(scratch.path(), settings);
        none += !fs::exists(admin_database_file(scratch.path()));
    }
    EXPECT_GT(none, 0);

    // What a killed creation left behind does not stop the next one.
    fs::remove(admin_database_file(scratch.path()));
    RecordFileEngine engine;
    ASSERT_TRUE(create_admin_database(engine, scratch.path(), settings));
    expect_no_file_or_a_whole_one(scratch.path(), settings);
}

} // namespace
} // namespace database::testing
