#include "data_folder_fixture.h"
#include "database/backup_archive.h"
#include "database/restore_archive.h"
#include "started_generator.h"
#include "support/program_copy.h"
#include "unremovable_paths.h"
#include "zip_fixtures.h"

#include <gtest/gtest.h>

namespace database::testing {
namespace {

namespace fs = std::filesystem;
using test_support::write_file;

// What stands under one of the names of a restore before the generator starts or a restore
// runs: left by a kill, by a damaged disk or by hand.
enum class Plant {
    kNothing,
    kOld,                       // the data folder of before
    kOldWithUnremovablePicture, // the same, its picture folder not removable
    kGarbage,                   // a folder of files that are no data folder
    kEmptyFolder,
    kPlainFile,
    kLinkElsewhere,            // a link to another shop's data folder outside the program folder
    kUnremovableEmptyDatabase, // a folder holding an empty database that cannot be removed
};

enum class Outcome {
    kOld,          // the data folder of before, whole
    kNoDataFolder, // none: nothing whole could be put in place
    kNewOverOld,   // the archive's data folder, with the old files it lacks
    kNewAlone,     // the archive's data folder as it is
};

enum class Archive { kWholeBackup, kPictureOnly };

class PlantedLeftovers : public ::testing::Test {
protected:
    void SetUp() override {
        make_program_folder(program_.path(), settings_, numbered_records(3, 6901234567000),
                            "old login");
        write_file(picture_folder(program_.path()) / "6901234567000.jpg", "old picture");
        fs::copy(data(), old_copy_, fs::copy_options::recursive);
        old_files_ = files_of(data());

        make_program_folder(elsewhere_, settings_, numbered_records(2, 6950000000000), "other");
        write_file(picture_folder(elsewhere_) / "elsewhere.jpg", "another shop's picture");
        elsewhere_files_ = files_of(elsewhere_ / "data");

        const fs::path backed_up = scratch_ / "backed_up";
        make_program_folder(backed_up, settings_, numbered_records(1, 6970000000000), "new login");
        write_file(picture_folder(backed_up) / "6970000000000.jpg", "new picture");
        fs::create_directories(whole_backup_.parent_path());
        ASSERT_EQ(write_backup(ZipFacility(), backed_up, whole_backup_), ZipFacility::kDone);
        new_files_ = files_of(backed_up / "data");
        write_zip_fixture(picture_only_, {{"pic/6901234567001.jpg", "only a picture"}});
    }

    void TearDown() override { make_removable_again(scratch_.path()); }

    fs::path data() const { return program_ / "data"; }

    void clear_program_folder() {
        make_removable_again(scratch_.path());
        for (const std::string& name : left_beside_data(program_.path()))
            fs::remove_all(program_ / name);
        fs::remove_all(data());
    }

    void plant(Plant plant, const fs::path& path) {
        switch (plant) {
        case Plant::kNothing:
            return;
        case Plant::kOld:
        case Plant::kOldWithUnremovablePicture:
            fs::copy(old_copy_, path, fs::copy_options::recursive);
            if (plant == Plant::kOldWithUnremovablePicture) {
                ASSERT_TRUE(make_unremovable(path / "pic"));
            }
            return;
        case Plant::kGarbage:
            fs::create_directories(path / "pic");
            write_file(path / "data.edb", "garbage");
            write_file(path / "pic" / "6901234567000.jpg", "garbage");
            return;
        case Plant::kEmptyFolder:
            fs::create_directory(path);
            return;
        case Plant::kPlainFile:
            write_file(path, "a plain file");
            return;
        case Plant::kLinkElsewhere:
            fs::create_directory_symlink(elsewhere_ / "data", path);
            return;
        case Plant::kUnremovableEmptyDatabase:
            fs::create_directory(path);
            ASSERT_TRUE(RecordFile::create(path / "data.edb", barcode_fields(),
                                           settings_.database_password));
            ASSERT_TRUE(make_unremovable(path / "data.edb"));
            return;
        }
    }

    std::map<std::string, std::string> files_after(Outcome outcome, Archive archive) const {
        if (outcome == Outcome::kNewAlone)
            return new_files_;
        if (outcome != Outcome::kNewOverOld)
            return old_files_;
        auto files = archive == Archive::kWholeBackup
                         ? new_files_
                         : std::map<std::string, std::string>{
                               {"pic/6901234567001.jpg", fingerprint("only a picture")}};
        files.insert(old_files_.begin(), old_files_.end());
        return files;
    }

    void expect_outcome(Outcome outcome, Archive archive) {
        const auto status = fs::symlink_status(data());
        if (outcome == Outcome::kNoDataFolder) {
            EXPECT_FALSE(fs::exists(status));
        } else {
            EXPECT_TRUE(fs::is_directory(status));
            EXPECT_EQ(files_of(data()), files_after(outcome, archive));
            EXPECT_TRUE(admin_database_opens(program_.path(), settings_));
        }
        EXPECT_EQ(files_of(elsewhere_ / "data"), elsewhere_files_);
    }

    test_support::ScratchFolder scratch_;
    test_support::ProgramCopy program_{scratch_ / "program"};
    fs::path old_copy_ = scratch_ / "old_copy";
    fs::path elsewhere_ = scratch_ / "elsewhere";
    fs::path whole_backup_ = scratch_ / "backups" / "20261213.Ebak";
    fs::path picture_only_ = scratch_ / "backups" / "2026121.Ebak";
    DatabaseSettings settings_;
    std::map<std::string, std::string> old_files_, new_files_, elsewhere_files_;
};

// Each state is put in order by the generator's start and by a restore: a folder takes the
// place of "data" only when a restore checked it whole, never a link or a plain file; a
// staging folder that cannot be emptied is never unpacked into; an old folder that cannot be
// removed blocks nothing.
TEST_F(PlantedLeftovers, TheStartAndARestorePutInPlaceOnlyAWholeCheckedFolder) {
    struct Case {
        const char* what;
        Plant data, staging, replaced;
        Outcome started;
        std::size_t left_after_start; // what cannot be removed stays
        Archive archive;
        int restore_result;
        Outcome restored;
    };
    constexpr int kDone = ZipFacility::kDone;
    const Case cases[] = {
        /* 0*/ {"garbage as the staging folder", Plant::kNothing, Plant::kGarbage, Plant::kOld,
                Outcome::kOld, 0, Archive::kWholeBackup, kDone, Outcome::kNewOverOld},
        /* 1*/
        {"an empty staging folder", Plant::kNothing, Plant::kEmptyFolder, Plant::kOld,
         Outcome::kOld, 0, Archive::kWholeBackup, kDone, Outcome::kNewOverOld},
        /* 2*/
        {"a plain file as the staging folder", Plant::kNothing, Plant::kPlainFile, Plant::kOld,
         Outcome::kOld, 0, Archive::kWholeBackup, kDone, Outcome::kNewOverOld},
        /* 3*/
        {"a link out as the staging folder", Plant::kNothing, Plant::kLinkElsewhere, Plant::kOld,
         Outcome::kOld, 0, Archive::kWholeBackup, kDone, Outcome::kNewOverOld},
        /* 4*/
        {"a link out as the old folder", Plant::kNothing, Plant::kNothing, Plant::kLinkElsewhere,
         Outcome::kNoDataFolder, 0, Archive::kWholeBackup, kDone, Outcome::kNewAlone},
        /* 5*/
        {"links out as both", Plant::kNothing, Plant::kLinkElsewhere, Plant::kLinkElsewhere,
         Outcome::kNoDataFolder, 0, Archive::kWholeBackup, kDone, Outcome::kNewAlone},
        /* 6*/
        {"a staging folder that cannot be emptied", Plant::kOld, Plant::kUnremovableEmptyDatabase,
         Plant::kNothing, Outcome::kOld, 1, Archive::kPictureOnly, ZipFacility::kFailed,
         Outcome::kOld},
        /* 7*/
        {"an old folder that cannot be removed", Plant::kOld, Plant::kNothing,
         Plant::kOldWithUnremovablePicture, Outcome::kOld, 1, Archive::kWholeBackup, kDone,
         Outcome::kNewOverOld},
    };
    const auto plant_case = [&](const Case& c) {
        clear_program_folder();
        plant(c.data, data());
        plant(c.staging, program_ / "data.restoring");
        plant(c.replaced, program_ / "data.replaced");
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + c.what);
        plant_case(c);
        const test_support::FaultRun start = start_generator(program_.path(), scratch_ / "log");
        EXPECT_TRUE(start.stopped) << "exit " << start.exit_code;
        {
            SCOPED_TRACE("after the start");
            expect_outcome(c.started, Archive::kWholeBackup);
            EXPECT_EQ(left_beside_data(program_.path()).size(), c.left_after_start);
        }
        plant_case(c);
        const fs::path& archive =
            c.archive == Archive::kWholeBackup ? whole_backup_ : picture_only_;
        EXPECT_EQ(restore_backup(ZipFacility(), program_.path(), archive, settings_),
                  c.restore_result);
        SCOPED_TRACE("after the restore");
        expect_outcome(c.restored, c.archive);
    }
}

// The old folder of a restore cannot be removed; later restores and starts go on all the same.
TEST_F(PlantedLeftovers, AnOldFolderThatCannotBeRemovedBlocksNoLaterRestore) {
    ASSERT_TRUE(make_unremovable(picture_folder(program_.path())));
    EXPECT_EQ(restore_backup(ZipFacility(), program_.path(), whole_backup_, settings_),
              ZipFacility::kDone);
    EXPECT_EQ(files_of(data()), files_after(Outcome::kNewOverOld, Archive::kWholeBackup));
    EXPECT_EQ(restore_backup(ZipFacility(), program_.path(), picture_only_, settings_),
              ZipFacility::kDone);
    EXPECT_EQ(test_support::read_file(picture_folder(program_.path()) / "6901234567001.jpg"),
              "only a picture");
    const auto restored = files_of(data());
    EXPECT_TRUE(start_generator(program_.path(), scratch_ / "log").stopped);
    EXPECT_EQ(files_of(data()), restored);
    EXPECT_EQ(accepted_login(program_.path(), settings_, {"old login", "new login"}), "new login");
    EXPECT_EQ(left_beside_data(program_.path()).size(), 1u) << "only the part that stays";
}

} // namespace
} // namespace database::testing
