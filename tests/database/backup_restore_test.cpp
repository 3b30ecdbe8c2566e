#include "barcode_records.h"
#include "database/backup_archive.h"
#include "database/database_settings.h"
#include "database/record_file.h"
#include "database/restore_archive.h"
#include "database/sqlite_handle.h"
#include "support/scratch_folder.h"
#include "zip_fixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace database::testing {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

TEST(BackupArchiveName, IsTheFolderAndTheDateWithoutLeadingZeros) {
    const std::string sep(1, fs::path::preferred_separator);
    struct Case {
        std::string folder;
        platform::CalendarDate date;
        std::string path;
    };
    const std::vector<Case> cases{
        /* 0 */ {"/backup", {2014, 1, 5}, "/backup" + sep + "201415.Ebak"},
        /* 1 */ {"/backup", {2014, 11, 5}, "/backup" + sep + "2014115.Ebak"},
        /* 2 same name as 1 */ {"/backup", {2014, 1, 15}, "/backup" + sep + "2014115.Ebak"},
        /* 3 no doubled separator */
        {"/backup" + sep, {2026, 12, 13}, "/backup" + sep + "20261213.Ebak"},
        /* 4 */ {sep, {2014, 1, 5}, sep + "201415.Ebak"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(backup_archive_path(cases[i].folder, cases[i].date), cases[i].path)
            << "case " << i;
}

// Every file of a folder with its bytes, by relative name.
std::map<std::string, std::string> files_of(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).generic_string()] =
                read_file(entry.path());
    return files;
}

const FieldList& admin_fields() {
    static const FieldList fields{{"登录密码", FieldType::kText, 200},
                                  {"查询密码", FieldType::kText, 200}};
    return fields;
}

class BackupRestore : public ::testing::Test {
protected:
    void SetUp() override {
        make_barcode_folder(program_, settings_.database_password,
                            {barcode_record({{kCode, std::string("6901234567892")}}),
                             barcode_record({{kCode, std::string("6900000000011")}})});
        ASSERT_TRUE(
            RecordFile::create(admin_file(), admin_fields(), settings_.admin_file_password));
        write_file(pictures() / "6901234567892.jpg", "picture bytes");
        fs::create_directories(backups_);
    }

    fs::path data() const { return program_ / "data"; }
    fs::path pictures() const { return picture_folder(program_); }
    fs::path admin_file() const { return data() / "admin.edb"; }
    std::vector<std::string> codes() const {
        return stored_column(program_, settings_.database_password, kCode);
    }
    int backup(const fs::path& archive) { return write_backup(zip_, program_, archive); }
    int restore(const fs::path& archive) {
        return restore_backup(zip_, program_, archive, settings_);
    }

    test_support::ScratchFolder scratch_;
    fs::path program_ = scratch_.path();
    fs::path backups_ = scratch_ / "backups";
    fs::path archive_ = backups_ / "20261213.Ebak";
    DatabaseSettings settings_;
    ZipFacility zip_;
};

TEST_F(BackupRestore, RoundTripBringsBackRecordsAdminIndexAndPictures) {
    const auto before = files_of(data());
    ASSERT_EQ(backup(archive_), ZipFacility::kDone);
    EXPECT_EQ(command_status("unzip -t " + shell_quoted(archive_)), 0);
    const std::string listing = command_output("unzip -l " + shell_quoted(archive_));
    for (const char* name :
         {" data.edb\n", " enx/条码号码.enx\n", " pic/6901234567892.jpg\n", " admin.edb\n"})
        EXPECT_NE(listing.find(name), std::string::npos) << name << " in\n" << listing;

    // Everything changes after the backup; a picture added later stays.
    {
        RecordFileEngine engine;
        ASSERT_TRUE(engine.open(barcode_database_file(program_), kBarcodeAlias,
                                settings_.database_password));
        ASSERT_TRUE(engine.clear());
    }
    fs::remove(admin_file());
    fs::remove(barcode_index_file(program_));
    write_file(pictures() / "6901234567892.jpg", "changed");
    write_file(pictures() / "6900000000011.png", "added later");

    ASSERT_EQ(restore(archive_), ZipFacility::kDone);
    auto expected = before;
    expected["pic/6900000000011.png"] = "added later";
    EXPECT_EQ(files_of(data()), expected);
    EXPECT_EQ(codes(), (std::vector<std::string>{"6901234567892", "6900000000011"}));
    EXPECT_EQ(fs::status(admin_file()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(restore_staging_folder(program_)));
}

TEST_F(BackupRestore, RestoresAnArchiveOfTheZipTool) {
    ASSERT_EQ(command_status("cd " + shell_quoted(data()) + " && zip -r " + shell_quoted(archive_) +
                             " ."),
              0);
    const auto before = files_of(data());
    fs::remove(pictures() / "6901234567892.jpg");
    ASSERT_EQ(restore(archive_), ZipFacility::kDone);
    EXPECT_EQ(files_of(data()), before);
}

TEST_F(BackupRestore, ASecondBackupReplacesTheFirstAndAFailedOneKeepsIt) {
    ASSERT_EQ(backup(archive_), ZipFacility::kDone);
    write_file(pictures() / "6900000000011.png", "second");
    ASSERT_EQ(backup(archive_), ZipFacility::kDone);
    const std::string second = read_file(archive_);
    EXPECT_NE(command_output("unzip -l " + shell_quoted(archive_)).find("6900000000011.png"),
              std::string::npos);

    // The temporary name cannot be written: the earlier archive stays as it was.
    fs::path partial = archive_;
    partial += ".part";
    fs::create_directories(partial / "blocked");
    write_file(pictures() / "third.png", "third");
    EXPECT_EQ(backup(archive_), ZipFacility::kFailed);
    EXPECT_EQ(read_file(archive_), second);
    fs::remove_all(partial);
    fs::rename(program_ / "data", program_ / "gone");
    EXPECT_EQ(backup(archive_), ZipFacility::kFailed);
    EXPECT_EQ(read_file(archive_), second);
}

TEST_F(BackupRestore, ABackupInsideTheDataFolderDoesNotPackItself) {
    const fs::path inside = backup_archive_path(data().string(), {2026, 12, 13});
    ASSERT_EQ(backup(inside), ZipFacility::kDone);
    ASSERT_EQ(backup(inside), ZipFacility::kDone);
    const std::string names = command_output("unzip -Z1 " + shell_quoted(inside));
    EXPECT_NE(names.find("data.edb"), std::string::npos) << names;
    EXPECT_EQ(names.find(".Ebak"), std::string::npos) << names;
    EXPECT_EQ(restore(inside), ZipFacility::kDone);
}

TEST_F(BackupRestore, AnArchiveWithoutTheDatabaseKeepsThePresentOne) {
    write_zip_fixture(archive_, {{"pic/6900000000011.jpg", "only a picture"}});
    const std::string database = read_file(barcode_database_file(program_));
    ASSERT_EQ(restore(archive_), ZipFacility::kDone);
    EXPECT_EQ(read_file(barcode_database_file(program_)), database);
    EXPECT_EQ(read_file(pictures() / "6900000000011.jpg"), "only a picture");
}

// The bytes of a record file made by `make` in a scratch folder of its own.
template <typename Make> std::string record_file_bytes(Make make) {
    test_support::ScratchFolder other;
    const fs::path file = other / "made.edb";
    make(file);
    return read_file(file);
}

TEST_F(BackupRestore, RefusesHostileArchivesAndChangesNothing) {
    const std::string good_database = read_file(barcode_database_file(program_));
    const std::string other_key = record_file_bytes([&](const fs::path& file) {
        ASSERT_TRUE(RecordFile::create(file, barcode_fields(), std::string("another key")));
    });
    const std::string other_fields = record_file_bytes([&](const fs::path& file) {
        ASSERT_TRUE(RecordFile::create(file, admin_fields(), settings_.database_password));
    });
    const auto with_trigger = [&](const char* sql) {
        return record_file_bytes([&](const fs::path& file) {
            write_file(file, good_database);
            Connection db = open_connection(file, false, settings_.database_password);
            ASSERT_TRUE(execute(db.get(), sql));
        });
    };
    const std::string trigger =
        with_trigger("CREATE TRIGGER wipe AFTER INSERT ON records BEGIN DELETE FROM records; END");
    const std::string view = with_trigger("CREATE VIEW peek AS SELECT * FROM records");
    const std::string admin_other_key = record_file_bytes([&](const fs::path& file) {
        ASSERT_TRUE(RecordFile::create(file, admin_fields(), std::string("another key")));
    });
    const std::string outside = (scratch_ / "outside_x").string();
    const std::vector<std::vector<FixtureEntry>> hostile{
        /* 0 */ {{"../outside_x", "x"}},
        /* 1 */ {{outside, "x"}},
        /* 2 */ {{"C:outside_x", "x"}},
        /* 3 */ {{"pic/../../outside_x", "x"}},
        /* 4 */ {{"pic/link", outside, kUtf8Flag, S_IFLNK | 0777}},
        /* 5 */ {{"data.edb", other_key}},
        /* 6 */ {{"data.edb", other_fields}},
        /* 7 */ {{"data.edb", trigger}},
        /* 8 */ {{"data.edb", view}},
        /* 9 */ {{"data.edb", good_database}, {"data.edb-wal", "log"}},
        /* 10 */ {{"admin.edb", admin_other_key}},
        /* 11 */ {{"data.edb", "not a database"}},
        /* 12 */
        {{"pic/x.jpg", "x"}, {"enx/条码号码.enx", "no index"}, {"data.edb", good_database}},
    };
    const auto before = files_of(data());
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE("archive " + std::to_string(i));
        write_zip_fixture(archive_, hostile[i]);
        EXPECT_EQ(restore(archive_), ZipFacility::kFailed);
        EXPECT_EQ(files_of(data()), before);
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(program_ / "C:outside_x"));
        EXPECT_FALSE(fs::exists(restore_staging_folder(program_)));
    }
}

TEST_F(BackupRestore, RefusesDamagedArchivesAndChangesNothing) {
    write_zip_fixture(archive_,
                      {{"pic/a.jpg", std::string(5000, 'a'), kUtf8Flag, S_IFREG | 0644, 0}});
    std::string bytes = read_file(archive_);
    std::string bad_crc = bytes;
    bad_crc[bytes.find(std::string(100, 'a')) + 50] = 'b';
    const auto before = files_of(data());
    for (const std::string& damaged : {bad_crc, bytes.substr(0, bytes.size() - 30)}) {
        write_file(archive_, damaged);
        EXPECT_EQ(restore(archive_), ZipFacility::kFailed);
        EXPECT_EQ(files_of(data()), before);
        EXPECT_FALSE(fs::exists(restore_staging_folder(program_)));
    }
}

TEST_F(BackupRestore, RemovesAStagingFolderThatAKillLeft) {
    ASSERT_EQ(backup(archive_), ZipFacility::kDone);
    const fs::path staging = restore_staging_folder(program_);
    fs::create_directories(staging / "pic");
    write_file(staging / "pic" / "stale.jpg", "left by a killed restore");
    write_file(staging / "data.edb", "cut");
    ASSERT_EQ(restore(archive_), ZipFacility::kDone);
    EXPECT_FALSE(fs::exists(pictures() / "stale.jpg"));
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_EQ(codes().size(), 2u);
}

// A child restores an archive of another database and is killed at a spread of moments;
// every file of "data" is then old or new and whole, and the database opens.
TEST_F(BackupRestore, AKilledRestoreLeavesEveryFileOldOrNew) {
    const fs::path folder = scratch_ / "new";
    std::vector<std::vector<FieldValue>> records;
    for (int i = 0; i < 3000; ++i)
        records.push_back(barcode_record(
            {{kCode, std::to_string(6950000000000LL + i)}, {kRemark, std::string(200, 'r')}}));
    make_barcode_folder(folder, settings_.database_password, records);
    for (int i = 0; i < 50; ++i)
        write_file(picture_folder(folder) / (std::to_string(i) + ".jpg"), std::string(20000, 'n'));
    ASSERT_EQ(write_backup(zip_, folder, archive_), ZipFacility::kDone);
    const auto new_files = files_of(folder / "data");
    const auto old_files = files_of(data());
    const fs::path old_copy = scratch_ / "old_copy";
    fs::copy(data(), old_copy, fs::copy_options::recursive);

    const auto run = [&](std::optional<std::chrono::microseconds> delay) {
        fs::remove_all(data());
        fs::remove_all(restore_staging_folder(program_));
        fs::copy(old_copy, data(), fs::copy_options::recursive);
        const auto began = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0)
            _exit(restore(archive_) == ZipFacility::kDone ? 0 : 5);
        if (delay) {
            std::this_thread::sleep_for(*delay);
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!delay) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - began);
    };
    const auto whole_run = run(std::nullopt);
    for (int tenth = 0; tenth <= 11; ++tenth) {
        const auto delay = whole_run * tenth / 10;
        run(delay);
        SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " us");
        for (const auto& [name, bytes] : files_of(data())) {
            const auto old_file = old_files.find(name);
            const auto new_file = new_files.find(name);
            EXPECT_TRUE((old_file != old_files.end() && old_file->second == bytes) ||
                        (new_file != new_files.end() && new_file->second == bytes))
                << name;
        }
        const auto count = codes().size();
        EXPECT_TRUE(count == 2 || count == records.size()) << count;
    }
}

} // namespace
} // namespace database::testing
