/*
 * Tests ZipFacility's pack and unpack on a real folder tree built in a scratch directory. A round
 * trip must give back every file, folder and the set modification time, and both progress
 * callbacks must rise to 100. Packed archives must pass the external unzip tool and flag every
 * name as UTF-8, and the given excluded paths and the -wal file must stay out. Unpack must accept
 * archives from the zip tool and hand-built entries with GBK or backslash names. It must refuse
 * unsafe names and damaged data before it creates the target folder.
 */
#include "database/zip_facility.h"
#include "platform/gbk.h"
#include "support/scratch_folder.h"
#include "zip_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace database::testing {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

// Every file below the folder with its bytes, by relative name; folders end with "/".
std::map<std::string, std::string> contents_of(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    // Iteration order does not matter: the map sorts the names, so two trees compare equal
    // whenever they hold the same names and bytes.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // generic_string gives "/" separators, e.g. "pic/6901234567892.jpg", which matches the
        // entry names the archive lists.
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        // A folder gets a trailing "/" and empty contents, so an empty folder such as "empty/"
        // still has to reappear after unpacking.
        contents[entry.is_directory() ? name + "/" : name] =
            entry.is_directory() ? "" : read_file(entry.path());
    }
    return contents;
}

// Builds 10:20:30 local time on 5 January 2014: tm_year counts from 1900, and tm_mon left at 0 is
// January.
fs::file_time_type at_2014_01_05() {
    std::tm local{};
    local.tm_year = 114;
    local.tm_mday = 5;
    local.tm_hour = 10;
    local.tm_min = 20;
    local.tm_sec = 30;
    // -1 lets mktime work out daylight saving itself rather than assume it is off.
    local.tm_isdst = -1;
    return std::chrono::file_clock::from_sys(
        std::chrono::system_clock::from_time_t(std::mktime(&local)));
}

// The fixture tree holds three subfolders (one of them empty), a large file with a fixed time, a
// file with a non-ASCII name and a picture.
class ZipFacilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(source_ / "enx");
        fs::create_directories(source_ / "pic");
        fs::create_directories(source_ / "empty");
        // The 300003 bytes are enough for the round trip test to expect more than two progress
        // reports.
        write_file(source_ / "data.edb", std::string(300000, 'd') + "end");
        write_file(source_ / "enx" / "条码号码.enx", "index");
        write_file(source_ / "pic" / "6901234567892.jpg", std::string(1000, 'p'));
        // The time is set after writing, since writing would update it. The round trip test
        // compares it exactly.
        fs::last_write_time(source_ / "data.edb", at_2014_01_05());
    }

    // scratch_ must be declared first: members are initialised in declaration order, and the three
    // paths below are built from it.
    test_support::ScratchFolder scratch_;
    fs::path source_ = scratch_ / "data";
    fs::path archive_ = scratch_ / "a.Ebak";
    fs::path target_ = scratch_ / "out";
    ZipFacility zip_;
};

TEST_F(ZipFacilityTest, RoundTripKeepsFilesFoldersAndTimes) {
    std::vector<int> packed, unpacked;
    zip_.set_pack_progress([&](int percent) { packed.push_back(percent); });
    zip_.set_unpack_progress([&](int percent) { unpacked.push_back(percent); });
    ASSERT_EQ(zip_.pack(source_, archive_), ZipFacility::kDone);
    ASSERT_EQ(zip_.unpack(archive_, target_), ZipFacility::kDone);
    EXPECT_EQ(contents_of(target_), contents_of(source_));
    EXPECT_EQ(fs::last_write_time(target_ / "data.edb"), at_2014_01_05());
    // Each progress list must be non-empty, never fall, end at 100 and hold more than two reports.
    for (const auto* progress : {&packed, &unpacked}) {
        ASSERT_FALSE(progress->empty());
        EXPECT_TRUE(std::is_sorted(progress->begin(), progress->end()));
        EXPECT_EQ(progress->back(), 100);
        EXPECT_GT(progress->size(), 2u) << "progress follows the bytes";
    }
}

TEST_F(ZipFacilityTest, WritesAStandardArchiveWithUtf8NamesAndFolderEntries) {
    ASSERT_EQ(zip_.pack(source_, archive_), ZipFacility::kDone);
    // unzip -t tests every entry, and exit status 0 means the archive reads as standard.
    EXPECT_EQ(command_status("unzip -t " + shell_quoted(archive_)), 0);
    const std::string listing = command_output("unzip -l " + shell_quoted(archive_));
    // Each name carries a leading space and a trailing newline, so it matches a whole name column
    // in the listing and not a suffix of another name. The folders, including the empty one, must
    // have entries of their own.
    for (const char* name :
         {" data.edb\n", " enx/条码号码.enx\n", " pic/6901234567892.jpg\n", " pic/\n", " empty/\n"})
        EXPECT_NE(listing.find(name), std::string::npos) << name << " in\n" << listing;
    // Bit 11 of the general-purpose flags marks a UTF-8 name, and every central directory entry
    // must have it.
    for (unsigned long flag : central_flags(archive_))
        EXPECT_TRUE(flag & kUtf8Flag);
}

TEST_F(ZipFacilityTest, LeavesOutTheGivenPathsAndRecordLogs) {
    write_file(source_ / "data.edb-wal", "log");
    write_file(source_ / "inside.Ebak", "an archive in the folder");
    // The archive is written inside the folder being packed, and inside.Ebak is passed as the only
    // exclusion.
    ASSERT_EQ(zip_.pack(source_, source_ / "self.Ebak", {source_ / "inside.Ebak"}),
              ZipFacility::kDone);
    ASSERT_EQ(zip_.unpack(source_ / "self.Ebak", target_), ZipFacility::kDone);
    // The -wal file is left out even though it was not in the exclusion list.
    EXPECT_FALSE(fs::exists(target_ / "data.edb-wal"));
    EXPECT_FALSE(fs::exists(target_ / "inside.Ebak"));
    // The archive being written is not packed into itself.
    EXPECT_FALSE(fs::exists(target_ / "self.Ebak"));
    EXPECT_TRUE(fs::exists(target_ / "data.edb"));
}

TEST_F(ZipFacilityTest, PackFailsWithoutSourceOrWritableArchive) {
    // A missing source folder and an archive path whose parent folders do not exist must both
    // fail.
    EXPECT_NE(zip_.pack(scratch_ / "missing", archive_), ZipFacility::kDone);
    EXPECT_NE(zip_.pack(source_, scratch_ / "no" / "such" / "a.Ebak"), ZipFacility::kDone);
}

TEST_F(ZipFacilityTest, UnpacksArchivesOfOtherWriters) {
    // The zip tool, and a Windows writer: GBK names without the UTF-8 flag, "\" separators.
    ASSERT_EQ(command_status("cd " + shell_quoted(source_) + " && zip -r " +
                             shell_quoted(archive_) + " ."),
              0);
    ASSERT_EQ(zip_.unpack(archive_, target_), ZipFacility::kDone);
    EXPECT_EQ(contents_of(target_), contents_of(source_));

    const fs::path windows = scratch_ / "windows.zip";
    // Flag 0 means no UTF-8 flag. The first name is stored as GBK bytes and the third as UTF-8
    // bytes, and both must come out as the same UTF-8 names, with "\" treated as a folder
    // separator.
    write_zip_fixture(windows, {{platform::utf8_to_gbk("pic\\条码.jpg"), "gbk", 0},
                                {"enx\\plain.enx", "ascii", 0},
                                {"utf8名.txt", "utf8 without flag", 0}});
    ASSERT_EQ(zip_.unpack(windows, scratch_ / "w"), ZipFacility::kDone);
    EXPECT_EQ(read_file(scratch_ / "w" / "pic" / "条码.jpg"), "gbk");
    EXPECT_EQ(read_file(scratch_ / "w" / "enx" / "plain.enx"), "ascii");
    EXPECT_EQ(read_file(scratch_ / "w" / "utf8名.txt"), "utf8 without flag");
}

// Each unsafe name goes into its own archive after a valid first entry. Nothing may be written,
// not even that first entry: the target folder must not exist afterwards.
TEST_F(ZipFacilityTest, RefusesUnsafeEntriesBeforeWritingAnything) {
    const fs::path outside = scratch_ / "outside_x";
    // The cases are a parent escape, an absolute path, a drive prefix, an escape through a
    // subfolder, an empty component, a backslash escape without the UTF-8 flag, a NUL byte and a
    // symbolic link entry whose data is its target.
    const std::vector<FixtureEntry> hostile{
        {"../outside_x", "x"},
        {outside.string(), "x"},
        {"C:outside_x", "x"},
        {"pic/../../outside_x", "x"},
        {"pic//x", "x"},
        {"..\\outside_x", "x", 0},
        {"pic/a\x01b", "x"}, // the \x01 becomes a NUL below
        {"pic/link", "/etc/passwd", kUtf8Flag, S_IFLNK | 0777},
    };
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        // The archive is rewritten on each pass, so only one unsafe entry is tested at a time.
        write_zip_fixture(archive_, {{"data.edb", "first entry is fine"}, hostile[i]});
        // The writer takes names as C strings; a NUL goes into the stored name afterwards.
        std::string bytes = read_file(archive_);
        // Every occurrence is patched, so the name in the local header and the name in the central
        // directory both carry the NUL.
        for (std::size_t at; (at = bytes.find("a\x01b")) != std::string::npos;)
            bytes[at + 1] = '\0';
        write_file(archive_, bytes);
        // Clears what an earlier pass may have left, so the check below sees only this pass.
        fs::remove_all(target_);
        EXPECT_EQ(zip_.unpack(archive_, target_), ZipFacility::kFailed);
        EXPECT_FALSE(fs::exists(target_));
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(scratch_ / "C:outside_x"));
    }
}

// A name is safe only if it is non-empty, relative, has no drive prefix, and its components are
// not empty, not "..", and hold no NUL. A trailing "/" for a folder, as in "pic/", is allowed.
TEST(ZipEntryNames, SafeOnlyAsRelativePathsOfRealComponents) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"data.edb", true},
        {"enx/条码号码.enx", true},
        {"pic/", true},
        {"a/b/c.jpg", true},
        {"", false},
        {"/tmp/x", false},
        {"C:x", false},
        {"c:/x", false},
        {"../x", false},
        {"pic/../../x", false},
        {"pic/..", false},
        {"a//b", false},
        {"/", false},
        {"..", false},
        {std::string("a\0", 2), false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(is_safe_entry_name(name), safe) << name;
}

// Method 0 stores the data uncompressed, so its 'a' bytes can be found in the file and changed in
// place.
TEST_F(ZipFacilityTest, RefusesDamagedArchives) {
    write_zip_fixture(archive_,
                      {{"data.edb", std::string(5000, 'a'), kUtf8Flag, S_IFREG | 0644, 0}});
    std::string bytes = read_file(archive_);
    const std::size_t content = bytes.find(std::string(100, 'a'));
    ASSERT_NE(content, std::string::npos);

    std::string bad_crc = bytes;
    // Changing one content byte leaves the archive readable but makes the CRC check fail.
    bad_crc[content + 50] = 'b';
    write_file(scratch_ / "crc.zip", bad_crc);
    EXPECT_EQ(zip_.unpack(scratch_ / "crc.zip", scratch_ / "crc"), ZipFacility::kFailed);

    // Half the file keeps no central directory, and the target folder must not be created.
    write_file(scratch_ / "cut.zip", bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(zip_.unpack(scratch_ / "cut.zip", scratch_ / "cut"), ZipFacility::kFailed);
    EXPECT_FALSE(fs::exists(scratch_ / "cut"));

    write_file(scratch_ / "none.zip", "not an archive");
    EXPECT_EQ(zip_.unpack(scratch_ / "none.zip", scratch_ / "none"), ZipFacility::kFailed);
    // A file that does not exist fails the same way as one that is not an archive.
    EXPECT_EQ(zip_.unpack(scratch_ / "missing.zip", scratch_ / "none"), ZipFacility::kFailed);
}

} // namespace
} // namespace database::testing
