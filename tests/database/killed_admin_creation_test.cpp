#include "database/admin_database.h"
#include "database/password_hash.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
    std::uniform_int_distribution<long> moment(0, duration.count() * 6 / 5);

    int whole = 0, none = 0;
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        fs::remove(admin_database_file(scratch.path()));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RecordFileEngine engine;
            _exit(create_admin_database(engine, scratch.path(), settings) ? 0 : 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that ended before the kill made its file.
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        expect_no_file_or_a_whole_one(scratch.path(), settings);
        (fs::exists(admin_database_file(scratch.path())) ? whole : none)++;
    }
    // The kills met the creation at both ends.
    EXPECT_GT(none, 0);
    EXPECT_GT(whole, 0);

    // What a killed creation left behind does not stop the next one.
    fs::remove(admin_database_file(scratch.path()));
    RecordFileEngine engine;
    ASSERT_TRUE(create_admin_database(engine, scratch.path(), settings));
    expect_no_file_or_a_whole_one(scratch.path(), settings);
}

} // namespace
} // namespace database::testing
