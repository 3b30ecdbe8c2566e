/*
 * Kills a backup probe before each change it makes to its partial archive, from the part's
 * creation to its rename. It then checks that the next backup into the same folder removes that
 * part and writes an archive that unzip tests without error. The user's other files must stay,
 * including a readable-by-others file and a directory named like a part.
 */
#include "data_folder_faults.h"
#include "zip_fixtures.h"

#include <gtest/gtest.h>

#include <iostream>

namespace database::testing {
namespace {

namespace fs = std::filesystem;
using test_support::Fault;

// Sorted so listings compare equal whatever order the directory yields.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A backup killed while it writes its archive leaves the partial file in the chosen folder; the
// next backup into that folder, on another day, removes it. Files that are not a partial
// backup of this user's stay.
TEST_F(DataFolderFaults, TheNextBackupRemovesThePartThatAKilledOneLeft) {
    const fs::path backups = program() / "backups";
    fs::create_directories(backups);
    test_support::write_file(backups / "notes.part", "the user's");
    // Neither this file, readable by others, nor the directory below may be taken for this user's
    // partial backup.
    test_support::write_file(backups / "2026119.Ebak.part", "readable by others");
    fs::permissions(backups / "2026119.Ebak.part", fs::perms(0644));
    fs::create_directory(backups / "2026118.Ebak.part");
    const std::vector<std::string> users_files = names_in(backups);

    const auto backup = [&](const char* name, Fault fault = Fault::kNone, long at = 0) {
        return run_probe({"backup", program().string(), (backups / name).string()}, fault, at);
    };
    // A run without a fault records each call with its point; the kill points are taken from it.
    const test_support::FaultRun counted = backup("20261213.Ebak");
    ASSERT_EQ(counted.exit_code, 0);
    // Recorded call paths are compared with this one, so it is built on the canonical folder.
    const fs::path part = fs::canonical(backups) / "20261213.Ebak.part";
    // From its creation to its rename.
    std::vector<long> while_the_part_stands;
    for (const auto& call : counted.calls) {
        if (call.path != part || call.kind == test_support::FaultCall::Kind::kSync)
            continue;
        if (call.call == "rename")
            break;
        // Collection starts at the call that takes space, which creates the part. Syncs are
        // skipped, and each point is stored plus one so the kill lands just before the next
        // change.
        if (!while_the_part_stands.empty() ||
            call.kind == test_support::FaultCall::Kind::kTakesSpace)
            while_the_part_stands.push_back(call.point + 1);
    }
    // More than one point is needed to cover anything past the part's creation.
    ASSERT_GT(while_the_part_stands.size(), 1u);
    for (const long at : while_the_part_stands) {
        SCOPED_TRACE("killed before change " + std::to_string(at));
        fs::remove(backups / "20261213.Ebak");
        ASSERT_TRUE(backup("20261213.Ebak", Fault::kKill, at).killed);
        ASSERT_TRUE(fs::exists(part));
        ASSERT_EQ(backup("20261214.Ebak").exit_code, 0);
        EXPECT_FALSE(fs::exists(part));
        EXPECT_EQ(command_status("unzip -tq " + shell_quoted(backups / "20261214.Ebak")), 0);
        auto expected = users_files;
        expected.push_back("20261214.Ebak");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names_in(backups), expected);
        fs::remove(backups / "20261214.Ebak");
    }
    std::cout << "backup killed at " << while_the_part_stands.size() << " points\n";
}

} // namespace
} // namespace database::testing
