#pragma once

#include "data_folder_fixture.h"
#include "database/backup_archive.h"
#include "started_generator.h"
#include "support/fault_injection.h"
#include "support/program_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A program copy with a data folder of a few records, a picture and the administrator
// database, and the backup of another one: what the fault tests restore, kill and start again.

namespace database::testing {

inline const std::string kDataFolderProbe = TEST_PROGRAM_FOLDER "/data_folder_probe";

class DataFolderFaults : public ::testing::Test {
protected:
    void SetUp() override { make_folders(scratch_ / "program"); }

    // The program copy at `location` with the old data folder, and the archive of the new one.
    void make_folders(const std::filesystem::path& location) {
        program_.emplace(location);
        make_program_folder(program(), settings_, numbered_records(3, 6901234567000), "old login");
        test_support::write_file(picture_folder(program()) / "6901234567000.jpg", "old picture");
        std::filesystem::copy(data(), old_copy_, std::filesystem::copy_options::recursive);
        old_files_ = files_of(data());

        const std::filesystem::path backed_up = scratch_ / "backed_up";
        make_program_folder(backed_up, settings_, numbered_records(5, 6970000000000), "new login");
        test_support::write_file(picture_folder(backed_up) / "6970000000000.jpg", "new picture");
        std::filesystem::create_directories(archive_.parent_path());
        ASSERT_EQ(write_backup(ZipFacility(), backed_up, archive_), ZipFacility::kDone);
        // The new folder as a restore leaves it: with the old picture it lacks.
        ASSERT_EQ(run_probe({"restore", program().string(), archive_.string()}).exit_code, 0);
        new_files_ = files_of(data());
        ASSERT_NE(new_files_, old_files_);
        reset_data_folder();
    }

    const std::filesystem::path& program() const { return program_->path(); }
    std::filesystem::path data() const { return program() / "data"; }

    // The program folder as before any restore: the old data folder alone.
    void reset_data_folder() {
        for (const std::string& name : left_beside_data(program()))
            std::filesystem::remove_all(program() / name);
        std::filesystem::remove_all(data());
        std::filesystem::copy(old_copy_, data(), std::filesystem::copy_options::recursive);
    }

    test_support::FaultRun run_probe(const std::vector<std::string>& arguments,
                                     test_support::Fault fault = test_support::Fault::kNone,
                                     long at = 0) {
        std::vector<std::string> command{kDataFolderProbe};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return test_support::run_with_fault(command, program(), fault, at);
    }

    test_support::FaultRun restore(test_support::Fault fault = test_support::Fault::kNone,
                                   long at = 0) {
        return run_probe({"restore", program().string(), archive_.string()}, fault, at);
    }

    test_support::FaultRun start(test_support::Fault fault = test_support::Fault::kNone,
                                 long at = 0) {
        return start_generator(program(), scratch_ / "dialogs.log", fault, at);
    }

    enum class Whole { kOld, kNew, kNeither };

    // The data folder is wholly the old or wholly the new one, both databases open and nothing
    // is left beside it.
    Whole check_whole_data_folder() {
        const auto files = files_of(data());
        const Whole whole = files == old_files_   ? Whole::kOld
                            : files == new_files_ ? Whole::kNew
                                                  : Whole::kNeither;
        EXPECT_NE(whole, Whole::kNeither);
        EXPECT_EQ(left_beside_data(program()), std::vector<std::string>{});
        const auto codes = stored_column(program(), settings_.database_password, kCode);
        EXPECT_EQ(codes.size(), whole == Whole::kNew ? 5u : 3u);
        EXPECT_TRUE(admin_database_opens(program(), settings_));
        return whole;
    }

    // The names of "data" and of what stands beside it.
    std::vector<std::string> layout() const {
        auto names = left_beside_data(program());
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(data(), error)))
            names.insert(names.begin(), "data");
        return names;
    }

    test_support::ScratchFolder scratch_;
    std::optional<test_support::ProgramCopy> program_;
    std::filesystem::path old_copy_ = scratch_ / "old_copy";
    std::filesystem::path archive_ = scratch_ / "backups" / "20261213.Ebak";
    DatabaseSettings settings_;
    std::map<std::string, std::string> old_files_, new_files_;
};

} // namespace database::testing
