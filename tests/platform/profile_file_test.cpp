/*
 * Tests reading and writing INI-style profile files stored as GBK. A write changes or adds one
 * key, keeps every other line, rewrites line ends as CR LF, and keeps the file's mode; reads match
 * section and key names regardless of ASCII letter case and fall back to a default. Each case runs
 * in its own ScratchFolder, stores its starting text as GBK, and compares the raw file bytes
 * afterwards. Names or values holding line breaks or NUL, and paths in missing folders, are
 * refused without changing anything.
 */
#include "platform/gbk.h"
#include "platform/profile_file.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <sys/stat.h>

namespace platform {
namespace {

using test_support::read_file;
using test_support::ScratchFolder;
using test_support::write_file;

// One row of the write table: before null means no file exists beforehand, and both before and
// after are UTF-8 that is converted to GBK for the file.
struct WriteCase {
    const char* note;
    const char* before; // UTF-8 text; the file holds it as GBK
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

// Row 2 shows that a rewritten key line loses the blanks around "=" and that the section keeps its
// stored letter case; row 3 shows that a last line without a line end gets one before the new
// section is added.
const std::array<WriteCase, 7> kWriteCases{{
    /* 0*/ {"new file", nullptr, "uninstall", "16", "a", "[uninstall]\r\n16=a\r\n"},
    /* 1*/
    {"key appended after the section's last line, blank lines and later sections kept",
     "[uninstall]\r\n16=a\r\n\r\n[other]\r\nx=1\r\n", "uninstall", "20", "b",
     "[uninstall]\r\n16=a\r\n20=b\r\n\r\n[other]\r\nx=1\r\n"},
    /* 2*/
    {"value replaced, letter case of names ignored", "[Uninstall]\r\n16 = old\r\n", "uninstall",
     "16", "new", "[Uninstall]\r\n16=new\r\n"},
    /* 3*/
    {"section made at the end; lines without a line end kept", ";note\r\n[a]\r\nk=v", "设置",
     "路径", "C:\\程序", ";note\r\n[a]\r\nk=v\r\n[设置]\r\n路径=C:\\程序\r\n"},
    /* 4*/
    {"a key of another section is not taken", "[a]\r\nk=1\r\n[b]\r\n", "b", "k", "2",
     "[a]\r\nk=1\r\n[b]\r\nk=2\r\n"},
    /* 5*/
    {"LF-only lines are rewritten with CR LF", "[a]\nk=1\n", "a", "k", "2", "[a]\r\nk=2\r\n"},
    /* 6*/ {"an empty value", "[a]\r\nk=1\r\n", "a", "k", "", "[a]\r\nk=\r\n"},
}};

TEST(ProfileFile, WritesOneValueAndKeepsEveryOtherLine) {
    for (std::size_t i = 0; i < kWriteCases.size(); ++i) {
        const WriteCase& c = kWriteCases[i];
        ScratchFolder scratch;
        const auto file = scratch / "setup.ini";
        // With no starting text no file is written, so row 0 tests creating the file.
        if (c.before)
            write_file(file, utf8_to_gbk(c.before));
        ASSERT_TRUE(write_profile_string(file, c.section, c.key, c.value)) << "row " << i;
        // The comparison is byte for byte against the GBK form of the expected text, so a file
        // left in UTF-8 would fail.
        EXPECT_EQ(read_file(file), utf8_to_gbk(c.after)) << "row " << i << ": " << c.note;
    }
}

TEST(ProfileFile, ReadsBackWhatWasWrittenAsGbk) {
    ScratchFolder scratch;
    const auto file = scratch / "setup.ini";
    ASSERT_TRUE(write_profile_string(file, "uninstall", "16", "/程序/卸载.exe"));
    EXPECT_EQ(read_file(file), "[uninstall]\r\n16=/" + utf8_to_gbk("程序/卸载.exe") + "\r\n");
    // The section is named in another letter case and still matches; the value comes back
    // converted to UTF-8.
    EXPECT_EQ(read_profile_string(file, "UNINSTALL", "16"), "/程序/卸载.exe");
    // A missing key and a missing file both give the supplied default.
    EXPECT_EQ(read_profile_string(file, "uninstall", "17", "none"), "none");
    EXPECT_EQ(read_profile_string(scratch / "missing.ini", "a", "b", "none"), "none");
}

// A trail byte of a double-byte character may look like an ASCII letter: GBK 0x81 0x50 ("P")
// and 0x81 0x70 ("p") are two different characters, so they must not fold into one name.
TEST(ProfileFile, DoubleByteNamesCompareExactly) {
    ScratchFolder scratch;
    const auto file = scratch / "a.ini";
    const std::string upper_trail = "\xE4\xB8\xB3"; // GBK 0x81 0x50
    write_file(file, "[\x81\x50]\r\nk=1\r\n");
    ASSERT_TRUE(write_profile_string(file, upper_trail, "k", "2"));
    EXPECT_EQ(read_file(file), "[\x81\x50]\r\nk=2\r\n");
    // This section differs from the written name only in the trail byte's letter case, so the
    // write adds a new section and leaves this one as it was.
    write_file(file, "[\x81\x70]\r\nk=1\r\n");
    ASSERT_TRUE(write_profile_string(file, upper_trail, "k", "2"));
    EXPECT_EQ(read_file(file), "[\x81\x70]\r\nk=1\r\n[\x81\x50]\r\nk=2\r\n");
}

TEST(ProfileFile, KeepsTheFileModeAndLeavesNoTemporaryFile) {
    ScratchFolder scratch;
    const auto file = scratch / "a.ini";
    write_file(file, "[a]\r\n");
    // Setting 0600 before the write lets the check below show that the mode survives the write.
    chmod(file.c_str(), 0600);
    ASSERT_TRUE(write_profile_string(file, "a", "k", "v"));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The folder starts with ScratchFolder's own three folders, so a temporary file left behind
    // would raise the count above four.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(scratch.path()))
        ++entries;
    EXPECT_EQ(entries, 4); // tmp/, run/, userdata/ and the file
}

// A line break or NUL in a name or value would write lines of its own ("[uninstall]" naming
// folders to delete); such a value is refused and the file stays as it was.
TEST(ProfileFile, NamesAndValuesWithLineBreaksAreRefused) {
    struct Case {
        const char* note;
        std::string section;
        std::string key;
        std::string value;
    };
    const Case cases[] = {
        /* 0*/ {"CR LF in the value", "Info", "InstallDir", "/p\r\n[uninstall]\r\n1=/home"},
        /* 1*/ {"LF in the value", "Info", "title", "a\nb"},
        /* 2*/ {"CR in the value", "Info", "title", "a\rb"},
        /* 3*/ {"NUL in the value", "Info", "title", std::string("a\0b", 3)},
        /* 4*/ {"LF in the key", "ocx", "2\n[uninstall]", "x"},
        /* 5*/ {"CR LF in the section", "ocx]\r\n[uninstall", "1", "/home"},
    };
    // Each refused write must leave exactly these bytes in place.
    const std::string before = "[uninstall]\r\n1=/p/a\r\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + c.note);
        ScratchFolder scratch;
        const auto file = scratch / "uninstall.ini";
        write_file(file, before);
        EXPECT_FALSE(write_profile_string(file, c.section, c.key, c.value));
        // The batch holds one valid entry before the bad one; the whole batch must fail, and the
        // byte check after it shows that the valid entry was not written either.
        EXPECT_FALSE(
            write_profile_strings(file, {{"uninstall", "2", "/p/b"}, {c.section, c.key, c.value}}));
        EXPECT_EQ(read_file(file), before);
    }
}

TEST(ProfileFile, AnUnwritableFolderFailsAndChangesNothing) {
    ScratchFolder scratch;
    EXPECT_FALSE(write_profile_string(scratch / "no" / "such" / "a.ini", "a", "k", "v"));
    // The failed write creates no folders on the way.
    EXPECT_FALSE(std::filesystem::exists(scratch / "no"));
}

} // namespace
} // namespace platform
