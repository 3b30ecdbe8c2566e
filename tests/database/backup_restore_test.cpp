/*
 * Tests backup and restore of a program folder's data folder through ZIP archives. The
 * BackupRestore fixture builds a program folder with two barcode records, an admin login and one
 * picture, and wraps write_backup and restore_backup. Tests compare files_of snapshots of the data
 * folder before and after. A refused restore must leave it unchanged, and an accepted one must
 * leave it wholly new. Helpers read and patch ZIP records by offset to make archives whose
 * directory disagrees with their entries, and forked children are killed mid-restore to test
 * recovery at the next start.
 */
#include "barcode_records.h"
#include "data_folder_fixture.h"
#include "database/admin_database.h"
#include "database/backup_archive.h"
#include "database/data_folder_swap.h"
#include "database/database_settings.h"
#include "database/password_hash.h"
#include "database/record_file.h"
#include "database/restore_archive.h"
#include "database/restore_entries.h"
#include "database/sqlite_handle.h"
#include "support/scratch_folder.h"
#include "zip_fixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <sys/mount.h>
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
    // Month and day lose leading zeros, so a one-digit month before a two-digit day can give the
    // same name as a two-digit month before a one-digit day, as cases 1 and 2 show.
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

class BackupRestore : public ::testing::Test {
protected:
    void SetUp() override {
        // Two barcode records and the old login; the picture is named after the first code.
        make_program_folder(program_, settings_,
                            {barcode_record({{kCode, std::string("6901234567892")}}),
                             barcode_record({{kCode, std::string("6900000000011")}})},
                            kOldLogin);
        write_file(pictures() / "6901234567892.jpg", "picture bytes");
        fs::create_directories(backups_);
    }

    // The two logins that accepted_login chooses between to tell which admin file is in place.
    static constexpr const char* kOldLogin = "old login";
    static constexpr const char* kNewLogin = "new login";

    fs::path data() const { return program_ / "data"; }
    fs::path pictures() const { return picture_folder(program_); }
    fs::path admin_file() const { return data() / "admin.edb"; }
    std::vector<std::string> codes() const {
        return stored_column(program_, settings_.database_password, kCode);
    }
    // Both answer a ZipFacility status such as kDone or kFailed.
    int backup(const fs::path& archive) { return write_backup(zip_, program_, archive); }
    int restore(const fs::path& archive) {
        return restore_backup(zip_, program_, archive, settings_);
    }

    test_support::ScratchFolder scratch_;
    // Formed from scratch_, which is declared first; BackupRestoreOnASmallDisk reassigns it before
    // the base SetUp runs.
    fs::path program_ = scratch_.path();
    fs::path backups_ = scratch_ / "backups";
    fs::path archive_ = backups_ / "20261213.Ebak";
    DatabaseSettings settings_;
    ZipFacility zip_;
};

TEST_F(BackupRestore, RoundTripBringsBackRecordsAdminIndexAndPictures) {
    // files_of maps each path under data, relative to it, to a fingerprint of its bytes.
    const auto before = files_of(data());
    ASSERT_EQ(backup(archive_), ZipFacility::kDone);
    // unzip -t must accept the archive, so the backup is a standard ZIP.
    EXPECT_EQ(command_status("unzip -t " + shell_quoted(archive_)), 0);
    const std::string listing = command_output("unzip -l " + shell_quoted(archive_));
    // The leading blank and trailing newline match whole names in unzip -l's columns, not suffixes
    // of longer names.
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
    // The restore keeps pictures the archive lacks, so the later picture is expected beside the
    // restored ones.
    expected["pic/6900000000011.png"] = fingerprint("added later");
    EXPECT_EQ(files_of(data()), expected);
    EXPECT_EQ(codes(), (std::vector<std::string>{"6901234567892", "6900000000011"}));
    // The restored admin file can be read and written by its owner only.
    EXPECT_EQ(fs::status(admin_file()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(restore_staging_folder(program_)));
}

TEST_F(BackupRestore, RestoresArchivesThatTheZipToolAccepts) {
    const std::string into = shell_quoted(archive_);
    // Each packing runs inside the data folder, so entry names are relative to it.
    const auto packed_by = [&](const std::string& packing) {
        return [this, packing] {
            ASSERT_EQ(command_status("cd " + shell_quoted(data()) + " && { " + packing + "; }"), 0);
        };
    };
    const std::vector<std::function<void()>> packings{
        /* 0 */ packed_by("zip -r " + into + " ."),
        /* 1 ZIP64 fields */ packed_by("zip -r -fz " + into + " ."),
        /* 2 written to a pipe: sizes after the data */ packed_by("zip -r - . | cat > " + into),
        /* 3 both */
        [this] {
            std::vector<std::pair<std::string, std::string>> files;
            for (const auto& [name, bytes] : files_of(data()))
                files.emplace_back(name, read_file(data() / name));
            // The fixture writer gives the streamed form and ZIP64 fields together, from the data
            // folder's own files.
            write_streamed_zip64_fixture(archive_, files);
        },
    };
    const auto before = files_of(data());
    for (std::size_t i = 0; i < packings.size(); ++i) {
        SCOPED_TRACE("packing " + std::to_string(i));
        fs::remove(archive_);
        packings[i]();
        ASSERT_EQ(command_status("unzip -t " + into), 0);
        // Removing a picture before each restore means equality with before holds only if the
        // archive brought it back.
        fs::remove(pictures() / "6901234567892.jpg");
        EXPECT_EQ(restore(archive_), ZipFacility::kDone);
        EXPECT_EQ(files_of(data()), before);
    }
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
    // The folder at the temporary name makes writing the new archive fail; the earlier archive
    // must stay byte for byte.
    fs::create_directories(partial / "blocked");
    write_file(pictures() / "third.png", "third");
    EXPECT_EQ(backup(archive_), ZipFacility::kFailed);
    EXPECT_EQ(read_file(archive_), second);
    fs::remove_all(partial);
    // With no data folder the backup fails as well and again leaves the second archive.
    fs::rename(program_ / "data", program_ / "gone");
    EXPECT_EQ(backup(archive_), ZipFacility::kFailed);
    EXPECT_EQ(read_file(archive_), second);
}

TEST_F(BackupRestore, ABackupInsideTheDataFolderDoesNotPackItself) {
    const fs::path inside = backup_archive_path(data().string(), {2026, 12, 13});
    // Run twice, so the second backup finds the first archive in the folder it packs; the listing
    // must hold no .Ebak entry.
    ASSERT_EQ(backup(inside), ZipFacility::kDone);
    ASSERT_EQ(backup(inside), ZipFacility::kDone);
    const std::string names = command_output("unzip -Z1 " + shell_quoted(inside));
    EXPECT_NE(names.find("data.edb"), std::string::npos) << names;
    EXPECT_EQ(names.find(".Ebak"), std::string::npos) << names;
    EXPECT_EQ(restore(inside), ZipFacility::kDone);
}

TEST_F(BackupRestore, AnArchiveWithoutTheDatabaseKeepsThePresentOne) {
    // An archive holding only a picture keeps the present database as it is and adds the picture.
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
    // Barcode fields under another key.
    const std::string other_key = record_file_bytes([&](const fs::path& file) {
        ASSERT_TRUE(RecordFile::create(file, barcode_fields(), std::string("another key")));
    });
    // Admin fields under the database key: the right key with the wrong layout.
    const std::string other_fields = record_file_bytes([&](const fs::path& file) {
        ASSERT_TRUE(RecordFile::create(file, admin_fields(), settings_.database_password));
    });
    // A valid barcode database with no records, used where something else in the archive must
    // cause the refusal; had it been put in place, codes() would no longer count two.
    const std::string empty_database = record_file_bytes([&](const fs::path& file) {
        ASSERT_TRUE(RecordFile::create(file, barcode_fields(), settings_.database_password));
    });
    // Copies of the good database, each with one extra schema object added.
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
    // Admin files under the admin key holding the given records, each record a pair of field
    // values.
    const auto admin_holding = [&](const std::vector<std::vector<FieldValue>>& records) {
        return record_file_bytes([&](const fs::path& file) {
            ASSERT_TRUE(RecordFile::create(file, admin_fields(), settings_.admin_file_password));
            const auto admin = RecordFile::open(file, settings_.admin_file_password, {});
            for (const auto& record : records)
                ASSERT_TRUE(admin->add_record(record));
        });
    };
    // The hash of the old login, which cases 17 to 19 place in records no login can pass.
    const std::string hash = *hash_password(kOldLogin);
    const std::string admin_other_key = record_file_bytes([&](const fs::path& file) {
        ASSERT_TRUE(RecordFile::create(file, admin_fields(), std::string("another key")));
    });
    const std::string outside = (scratch_ / "outside_x").string();
    // Cases 0 to 4 reach outside the data folder by '..', an absolute path, a drive prefix, a
    // nested '..' or a symbolic link. Cases 5 to 11 hold databases with the wrong key, layout or
    // schema, a stray log, or no database at all. Later cases hold admin files no login could
    // pass, repeated or clashing names, a file where a folder is expected or the reverse, and
    // declared sizes too large to unpack.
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
        /* 13 only an index, which the present database would then have to open with */
        {{"enx/条码号码.enx", "no index"}},
        /* 14 below a log's name */ {{"data.edb", empty_database}, {"data.edb-wal/x", "x"}},
        /* 15 */ {{"admin.edb-journal/x", "x"}},
        /* 16 every password would be refused */ {{"admin.edb", admin_holding({})}},
        /* 17 */ {{"admin.edb", admin_holding({{hash, hash}, {hash, hash}})}},
        /* 18 a password in the clear matches nothing */
        {{"admin.edb", admin_holding({{std::string("plain"), hash}})}},
        /* 19 */ {{"admin.edb", admin_holding({{hash, std::string()}})}},
        /* 20 the last would win */ {{"data.edb", empty_database}, {"data.edb", good_database}},
        /* 21 */ {{"pic/a.jpg", "1"}, {"pic\\a.jpg", "2", 0}},
        /* 22 a file where the present pictures' folder is */
        {{"data.edb", empty_database}, {"pic", "plain file"}},
        /* 23 */ {{"pic/", "", kUtf8Flag, S_IFDIR | 0755}, {"pic", "plain file"}},
        /* 24 five entries of 1.9 GiB in a 10 MB archive */
        {{"pic/1.jpg", "", kUtf8Flag, S_IFREG | 0644, Z_DEFLATED, 1946ull << 20},
         {"pic/2.jpg", "", kUtf8Flag, S_IFREG | 0644, Z_DEFLATED, 1946ull << 20},
         {"pic/3.jpg", "", kUtf8Flag, S_IFREG | 0644, Z_DEFLATED, 1946ull << 20},
         {"pic/4.jpg", "", kUtf8Flag, S_IFREG | 0644, Z_DEFLATED, 1946ull << 20},
         {"pic/5.jpg", "", kUtf8Flag, S_IFREG | 0644, Z_DEFLATED, 1946ull << 20}},
        /* 25 */
        {{"pic/1.jpg", "", kUtf8Flag, S_IFREG | 0644, Z_DEFLATED,
          kLargestRestoredData + (1 << 20)}},
        /* 26 a folder where a file is that the program opens */
        {{"data.edb", good_database}, {"data.edt/", "", kUtf8Flag, S_IFDIR | 0755}},
        /* 27 */ {{"data.edt/x", "x"}},
        /* 28 */ {{"enx/条码号码.enx/", "", kUtf8Flag, S_IFDIR | 0755}},
        /* 29 */ {{"admin.edt/", "", kUtf8Flag, S_IFDIR | 0755}},
        /* 30 */ {{"Dtemp.edt/", "", kUtf8Flag, S_IFDIR | 0755}},
        /* 31 */ {{"datatemp.edb/", "", kUtf8Flag, S_IFDIR | 0755}},
        /* 32 */ {{"enx/", "", kUtf8Flag, S_IFDIR | 0755}, {"enx", "plain file"}},
    };
    // After each refusal the data folder is unchanged, both records remain, nothing exists
    // outside, and no staging folder is left.
    const auto before = files_of(data());
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE("archive " + std::to_string(i));
        write_zip_fixture(archive_, hostile[i]);
        EXPECT_EQ(restore(archive_), ZipFacility::kFailed);
        EXPECT_EQ(files_of(data()), before);
        EXPECT_EQ(codes().size(), 2u);
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(program_ / "C:outside_x"));
        EXPECT_FALSE(fs::exists(restore_staging_folder(program_)));
    }
    // After every refusal the old login is still accepted.
    EXPECT_EQ(accepted_login(program_, settings_, {kOldLogin}), kOldLogin);
}

TEST_F(BackupRestore, RefusesDamagedArchivesAndChangesNothing) {
    // The last field is 0 rather than Z_DEFLATED, so the 5000 'a's lie as they are in the archive
    // bytes and one of them can be changed.
    write_zip_fixture(archive_,
                      {{"pic/a.jpg", std::string(5000, 'a'), kUtf8Flag, S_IFREG | 0644, 0}});
    std::string bytes = read_file(archive_);
    std::string bad_crc = bytes;
    // One data byte changed: the sizes still match but the CRC does not.
    bad_crc[bytes.find(std::string(100, 'a')) + 50] = 'b';
    const auto before = files_of(data());
    // The second damage cuts 30 bytes from the end, which removes the 22-byte end record and part
    // of the directory.
    for (const std::string& damaged : {bad_crc, bytes.substr(0, bytes.size() - 30)}) {
        write_file(archive_, damaged);
        EXPECT_EQ(restore(archive_), ZipFacility::kFailed);
        EXPECT_EQ(files_of(data()), before);
        EXPECT_FALSE(fs::exists(restore_staging_folder(program_)));
    }
}

// The little-endian field of `size` bytes at `at`.
std::uint64_t field_at(const std::string& bytes, std::size_t at, int size) {
    // Builds the value from the highest byte down; for example bytes 0x50 0x4b at `at` with size 2
    // give 0x4b50.
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}
// Writes the low `size` bytes of value, least significant first, the inverse of field_at.
void set_field_at(std::string& bytes, std::size_t at, int size, std::uint64_t value) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Where the records of an archive without comment lie.
struct ZipLayout {
    // The last 22 bytes, since the archive has no comment.
    std::size_t end_record;
    std::vector<std::size_t> directory_entries;
};

ZipLayout layout_of(const std::string& bytes) {
    // Walks the central directory from the offset stored at end + 16. Each step moves past the
    // 46-byte fixed header plus the name, extra and comment lengths at 28, 30 and 32, until the
    // entry signature stops matching.
    ZipLayout layout{bytes.size() - 22, {}};
    std::size_t at = field_at(bytes, layout.end_record + 16, 4);
    while (field_at(bytes, at, 4) == 0x02014b50) {
        layout.directory_entries.push_back(at);
        at += 46 + field_at(bytes, at + 28, 2) + field_at(bytes, at + 30, 2) +
              field_at(bytes, at + 32, 2);
    }
    return layout;
}

// The end record, the central directory and the local headers of an archive disagree: the
// uncounted, misnamed or misplaced entries would be skipped or taken for others.
TEST_F(BackupRestore, RefusesAnArchiveWhoseDirectoryDisagreesWithItsEntries) {
    const fs::path new_program = scratch_ / "new";
    make_program_folder(new_program, settings_, {barcode_record({{kCode, std::string("1")}})},
                        kNewLogin);
    // A valid archive of another program folder, so an undamaged restore switches the accepted
    // login to kNewLogin.
    write_zip_fixture(archive_, {{"admin.edb", read_file(admin_database_file(new_program))},
                                 {"pic/a.jpg", "same picture"},
                                 {"pic/b.jpg", "same picture"},
                                 {"data.edb", read_file(barcode_database_file(new_program))}});
    const std::string whole = read_file(archive_);
    const ZipLayout layout = layout_of(whole);
    ASSERT_EQ(layout.directory_entries.size(), 4u);
    const std::size_t end = layout.end_record;
    // Index 2 is pic/b.jpg, in the order the fixture wrote the entries.
    const std::size_t picture_b = layout.directory_entries[2];
    using Damage = std::function<void(std::string&)>;
    const std::vector<std::pair<const char*, Damage>> damages{
        {"counted one entry fewer",
         [&](std::string& bytes) {
             // The end record's entry counts at 8 and 10 say 3 of the 4 entries.
             set_field_at(bytes, end + 8, 2, 3);
             set_field_at(bytes, end + 10, 2, 3);
         }},
        {"counted one entry more",
         [&](std::string& bytes) {
             set_field_at(bytes, end + 8, 2, 5);
             set_field_at(bytes, end + 10, 2, 5);
         }},
        {"a directory name that its local header does not hold",
         [&](std::string& bytes) { bytes[picture_b + 46 + 4] = 'c'; }},
        {"an entry placed at another entry's local header",
         [&](std::string& bytes) {
             // The local header offset at 42 now points at pic/a.jpg's header, whose bytes and CRC
             // are the same as b's under another name.
             set_field_at(bytes, picture_b + 42, 4,
                          field_at(bytes, layout.directory_entries[1] + 42, 4));
         }},
        {"a directory size other than its entries'",
         [&](std::string& bytes) {
             // The size field at 20 raised by one.
             set_field_at(bytes, picture_b + 20, 4, field_at(bytes, picture_b + 20, 4) + 1);
         }},
        {"a directory of another size than the end record says",
         [&](std::string& bytes) {
             // The directory size at end + 12 shortened by one fixed header.
             set_field_at(bytes, end + 12, 4, field_at(bytes, end + 12, 4) - 46);
         }},
    };
    const auto before = files_of(data());
    const fs::path old_copy = scratch_ / "old_copy";
    // Each damage starts from a copy of the original data folder, so one case's outcome cannot
    // carry into the next.
    fs::copy(data(), old_copy, fs::copy_options::recursive);
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        fs::remove_all(data());
        fs::copy(old_copy, data(), fs::copy_options::recursive);
        std::string damaged = whole;
        damage(damaged);
        write_file(archive_, damaged);
        EXPECT_EQ(restore(archive_), ZipFacility::kFailed);
        EXPECT_EQ(files_of(data()), before);
        // The old login is still accepted, so the admin file was not replaced.
        EXPECT_EQ(accepted_login(program_, settings_, {kOldLogin, kNewLogin}), kOldLogin);
    }
    // The undamaged archive restores and brings the new login, so the damages alone caused the
    // refusals.
    write_file(archive_, whole);
    EXPECT_EQ(restore(archive_), ZipFacility::kDone);
    EXPECT_EQ(accepted_login(program_, settings_, {kOldLogin, kNewLogin}), kNewLogin);
}

TEST_F(BackupRestore, RemovesAStagingFolderThatAKillLeft) {
    ASSERT_EQ(backup(archive_), ZipFacility::kDone);
    const fs::path staging = restore_staging_folder(program_);
    // Staging content as a killed restore leaves it; the next restore must discard it rather than
    // unpack on top of it.
    fs::create_directories(staging / "pic");
    write_file(staging / "pic" / "stale.jpg", "left by a killed restore");
    write_file(staging / "data.edb", "cut");
    ASSERT_EQ(restore(archive_), ZipFacility::kDone);
    EXPECT_FALSE(fs::exists(pictures() / "stale.jpg"));
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_EQ(codes().size(), 2u);
}

// A folder layout as an interrupted restore leaves it, by the names of the folders beside
// "data" and what they hold.
TEST_F(BackupRestore, TheNextStartFinishesOrUndoesAnInterruptedSwap) {
    const fs::path new_program = scratch_ / "new";
    make_program_folder(new_program, settings_, {barcode_record({{kCode, std::string("1")}})},
                        kNewLogin);
    const auto old_files = files_of(data());
    const auto new_files = files_of(new_program / "data");
    const fs::path old_copy = scratch_ / "old_copy";
    fs::copy(data(), old_copy, fs::copy_options::recursive);
    const fs::path staging = restore_staging_folder(program_);
    const fs::path checked = program_ / "data.checked";
    const fs::path replaced = program_ / "data.replaced";
    // kHalfNew and kHalfOld are copies without data.edb; kNone means the folder is absent.
    enum Source { kOld, kNew, kHalfNew, kHalfOld, kNone };
    struct Case {
        // What the data, staging, checked and replaced folders hold before
        // finish_interrupted_restore runs.
        Source data, staging, checked, replaced;
        bool whole_new;
    };
    // A new folder ends in place only if it passed the check (sits at data.checked) or already
    // sits at data. Otherwise the old folder is brought back, even where data is gone and an
    // unchecked staging folder holds a whole new copy, as in case 4.
    const std::vector<Case> cases{
        /* 0 killed while unpacking */ {kOld, kHalfNew, kNone, kNone, false},
        /* 1 unpacked, not yet known whole */ {kOld, kNew, kNone, kNone, false},
        /* 2 checked, not yet swapped */ {kOld, kNone, kNew, kNone, false},
        /* 3 between the two renames */ {kNone, kNone, kNew, kOld, true},
        /* 4 a staging folder that no check passed */ {kNone, kNew, kNone, kOld, false},
        /* 5 while the old folder was removed */ {kNew, kNone, kNone, kHalfOld, true},
        /* 6 */ {kNone, kNone, kNone, kOld, false},
    };
    const auto make = [&](Source source, const fs::path& folder) {
        // Removed first, so each case starts from its own layout.
        fs::remove_all(folder);
        if (source == kNone)
            return;
        fs::copy(source == kOld || source == kHalfOld ? old_copy : new_program / "data", folder,
                 fs::copy_options::recursive);
        if (source == kHalfNew || source == kHalfOld)
            fs::remove(folder / "data.edb");
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        make(cases[i].data, data());
        make(cases[i].staging, staging);
        make(cases[i].checked, checked);
        make(cases[i].replaced, replaced);
        finish_interrupted_restore(program_, settings_);
        EXPECT_EQ(files_of(data()), cases[i].whole_new ? new_files : old_files);
        // Neither outcome leaves a staging, checked or replaced folder beside data.
        EXPECT_EQ(left_beside_data(program_), std::vector<std::string>{});
        EXPECT_EQ(codes().size(), cases[i].whole_new ? 1u : 2u);
    }
}

// A child restores an archive of another data folder and is killed at a spread of moments,
// while it unpacks and after; at the next start the data folder is wholly old or wholly new,
// and both databases open.
TEST_F(BackupRestore, AKilledRestoreLeavesTheDataFolderWhollyOldOrNew) {
    const fs::path new_program = scratch_ / "new";
    std::vector<std::vector<FieldValue>> records;
    // A thousand records with 200-character remarks and 1500 pictures make the restore long enough
    // to be killed at many moments.
    for (int i = 0; i < 1000; ++i)
        records.push_back(barcode_record(
            {{kCode, std::to_string(6950000000000LL + i)}, {kRemark, std::string(200, 'r')}}));
    make_program_folder(new_program, settings_, records, kNewLogin);
    // Many pictures, so that putting them in place takes a good part of the time.
    for (int i = 0; i < 1500; ++i)
        write_file(picture_folder(new_program) / (std::to_string(i) + ".jpg"),
                   std::string(100, 'n'));
    ASSERT_EQ(write_backup(zip_, new_program, archive_), ZipFacility::kDone);
    const auto old_files = files_of(data());
    // The new folder keeps the present picture that the archive lacks.
    auto new_files = files_of(new_program / "data");
    // std::map::insert skips keys already present, so only the old picture the archive lacks joins
    // the expected new files.
    new_files.insert(old_files.begin(), old_files.end());
    const fs::path old_copy = scratch_ / "old_copy";
    fs::copy(data(), old_copy, fs::copy_options::recursive);

    // The child reports each percent it unpacks and waits for the answer; it is killed at
    // the report of `kill_at` percent, or that long after its last report, or runs to its end.
    struct KillAt {
        int percent;
        std::chrono::microseconds after_last_report;
    };
    // Restores onto a new copy of the old data in a forked child; the parent answers each progress
    // report and decides when to SIGKILL it.
    const auto run = [&](std::optional<KillAt> kill_at) {
        fs::remove_all(data());
        fs::copy(old_copy, data(), fs::copy_options::recursive);
        // reports carries percents from child to parent, and answers releases the child; both pass
        // one byte at a time and block.
        int reports[2], answers[2];
        EXPECT_EQ(pipe(reports), 0);
        EXPECT_EQ(pipe(answers), 0);
        const pid_t child = fork();
        if (child == 0) {
            zip_.set_unpack_progress([&](int percent) {
                const char report = static_cast<char>(percent);
                char answer;
                // _exit, not exit, so the child runs none of the destructors or gtest teardown it
                // inherited through fork.
                if (write(reports[1], &report, 1) != 1 || read(answers[0], &answer, 1) != 1)
                    _exit(6);
            });
            // Exit code 0 on kDone, 5 on any other result, 6 when a pipe fails.
            _exit(restore(archive_) == ZipFacility::kDone ? 0 : 5);
        }
        // The parent closes the ends it does not use, so its read returns 0 once the child's ends
        // close at exit.
        close(reports[1]);
        close(answers[0]);
        auto last_answer = std::chrono::steady_clock::now();
        for (char percent; read(reports[0], &percent, 1) == 1;) {
            if (kill_at && percent == kill_at->percent && kill_at->percent < 100)
                break; // killed while it waits in the middle of unpacking
            EXPECT_EQ(write(answers[1], "a", 1), 1);
            last_answer = std::chrono::steady_clock::now();
            if (percent == 100)
                break;
        }
        if (kill_at) {
            // The delay is measured from the last answer; a zero delay kills at once.
            std::this_thread::sleep_until(last_answer + kill_at->after_last_report);
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        close(reports[0]);
        close(answers[1]);
        if (!kill_at) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - last_answer);
    };
    // An unkilled run measures how long the restore goes on after unpacking reaches 100 percent;
    // the later kill moments are spread over that time.
    const auto after_unpacking = run(std::nullopt);
    ASSERT_EQ(files_of(data()), new_files);
    std::vector<KillAt> moments;
    // Kills at 0, 25, 50 and 75 percent while unpacking.
    for (int percent = 0; percent < 100; percent += 25)
        moments.push_back({percent, {}});
    constexpr int kMomentsAfterUnpacking = 15;
    // Steps 0 to 16 cover the measured time and about a tenth more: 15 * 11 / 10 is 16 in integer
    // division.
    for (int step = 0; step <= kMomentsAfterUnpacking * 11 / 10; ++step)
        moments.push_back({100, after_unpacking * step / kMomentsAfterUnpacking});
    for (const auto& moment : moments) {
        SCOPED_TRACE("killed at " + std::to_string(moment.percent) + " percent and " +
                     std::to_string(moment.after_last_report.count()) + " us");
        run(moment);
        finish_interrupted_restore(program_, settings_);
        const auto files = files_of(data());
        // Either outcome passes, but never a mix, and the record count must agree with the
        // outcome.
        EXPECT_TRUE(files == old_files || files == new_files);
        const bool whole_new = files == new_files;
        EXPECT_EQ(codes().size(), whole_new ? records.size() : 2u);
        EXPECT_TRUE(admin_database_opens(program_, settings_));
    }
}

// A program folder on a disk of its own, small enough to fill: a file system in memory,
// which only a user allowed to mount one gets.
class BackupRestoreOnASmallDisk : public BackupRestore {
protected:
    void SetUp() override {
        fs::create_directories(disk_);
        const std::string size = "size=" + std::to_string(kDiskSize);
        // Mounting needs that right, so the test is skipped without it.
        if (mount("tmpfs", disk_.c_str(), "tmpfs", 0, size.c_str()) != 0)
            GTEST_SKIP() << "no file system can be mounted here";
        mounted_ = true;
        // program_ moves to the mounted disk before the base SetUp builds the folder there.
        program_ = disk_;
        BackupRestore::SetUp();
    }
    void TearDown() override {
        // Unmounted only when the mount succeeded.
        if (mounted_)
            umount(disk_.c_str());
    }

    // The margin plus 32 MiB, 32 << 20 bytes.
    static constexpr std::uint64_t kDiskSize = kFreeSpaceMargin + (32 << 20);
    fs::path disk_ = scratch_ / "disk";
    bool mounted_ = false;
};

TEST_F(BackupRestoreOnASmallDisk, RefusesAnArchiveThatLeavesTooLittleRoom) {
    const std::uint64_t free = fs::space(program_).available;
    ASSERT_GT(free, kFreeSpaceMargin);
    // The room above the margin, rounded down to whole MiB: 1 MiB more must be refused, 1 MiB less
    // accepted.
    const std::uint64_t fits = (free - kFreeSpaceMargin) >> 20 << 20;
    const auto before = files_of(data());
    struct Case {
        std::uint64_t size;
        int result;
    };
    for (const Case& c : {Case{fits + (1 << 20), ZipFacility::kFailed},
                          Case{fits - (1 << 20), ZipFacility::kDone}}) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes");
        // An entry that unpacks to c.size bytes.
        write_zip_fixture(archive_,
                          {{"pic/big.jpg", "", kUtf8Flag, S_IFREG | 0644, Z_DEFLATED, c.size}});
        EXPECT_EQ(restore(archive_), c.result);
        EXPECT_FALSE(fs::exists(restore_staging_folder(program_)));
        if (c.result == ZipFacility::kFailed) {
            EXPECT_EQ(files_of(data()), before);
        }
    }
    // The accepted picture is in place at its full size.
    EXPECT_EQ(fs::file_size(pictures() / "big.jpg"), fits - (1 << 20));
}

// Only the owner may read what the program writes into the data folder and its backups.
TEST_F(BackupRestore, DataFilesAndBackupsAreTheOwnersOnly) {
    ASSERT_EQ(backup(archive_), ZipFacility::kDone);
    {
        RecordFileEngine engine;
        // Opening with the index, copying, sorting and adding a record create each file the
        // program writes, so all exist for the check below.
        ASSERT_TRUE(engine.open(barcode_database_file(program_), kBarcodeAlias,
                                settings_.database_password, {barcode_index_file(program_)}));
        ASSERT_TRUE(
            engine.copy_records(query_result_file(program_), [](const Record&) { return true; }));
        ASSERT_TRUE(engine.sort(sort_temp_file(program_), kCodeIndexName, true));
        ASSERT_TRUE(engine.add_record(barcode_record({{kCode, std::string("6900000000028")}})));
        fs::path log = barcode_database_file(program_);
        log += "-wal";
        // Checked inside the block, while the engine holds the database open.
        EXPECT_EQ(fs::status(log).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << "the log of the open database";
    }
    const std::vector<fs::path> written{
        archive_,
        barcode_database_file(program_),
        companion_file(barcode_database_file(program_)),
        barcode_index_file(program_),
        admin_file(),
        query_result_file(program_),
        sort_temp_file(program_),
    };
    const auto owners_only = [](const fs::path& file) {
        // Masked with perms::all, so only the read, write and execute bits of owner, group and
        // others are compared.
        return (fs::status(file).permissions() & fs::perms::all) ==
               (fs::perms::owner_read | fs::perms::owner_write);
    };
    for (const fs::path& file : written)
        EXPECT_TRUE(owners_only(file)) << file;
    ASSERT_EQ(restore(archive_), ZipFacility::kDone);
    // Every regular file the restore put in data is owner-only too.
    for (const auto& entry : fs::recursive_directory_iterator(data()))
        if (entry.is_regular_file()) {
            EXPECT_TRUE(owners_only(entry.path())) << entry.path();
        }
}

} // namespace
} // namespace database::testing
