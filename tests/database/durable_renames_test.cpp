#include "data_folder_faults.h"
#include "sync_order.h"

#include <gtest/gtest.h>

namespace database::testing {
namespace {

namespace fs = std::filesystem;

// Whatever the database puts in place by a rename (a restored data folder, a backup archive,
// a sorted database, search results) is on the disk before the rename, and the rename before
// anything old is removed.
TEST_F(DataFolderFaults, EveryRenameFollowsTheSyncsOfWhatItPutsInPlace) {
    const fs::path backups = program() / "backups";
    fs::create_directories(backups);
    const std::vector<std::vector<std::string>> operations{
        {"restore", program().string(), archive_.string()},
        {"backup", program().string(), (backups / "20261213.Ebak").string()},
        {"sort", program().string()},
        {"search", program().string()},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.front());
        reset_data_folder();
        const test_support::FaultRun run = run_probe(operation);
        EXPECT_EQ(run.exit_code, 0);
        const auto renames = std::count_if(run.calls.begin(), run.calls.end(),
                                           [](const auto& call) { return call.call == "rename"; });
        EXPECT_GT(renames, 0);
        EXPECT_EQ(unsynced_replacements(run.calls), std::vector<std::string>{});
    }
}

} // namespace
} // namespace database::testing
