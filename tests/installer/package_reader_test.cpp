/*
 * Tests reading and checking a package. Most cases build bytes with package_writer, write them to
 * a scratch file, call check_package, and look at the reported problem and the decoded header; one
 * test walks the payload directly with PayloadWalker. The cases cover format versions, foreign
 * magic and cut files, zero bytes inside texts, trimming of blanks, and headers cut short. They
 * also cover the names, counts and texts that must be refused as kBadFormat.
 */
#include "installer/package_check.h"
#include "installer/package_writer.h"
#include "installer/payload_walk.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

namespace {

using installer::PackageProblem;
using test_support::bytes_item;
using test_support::gbk;
using test_support::int_item;
using test_support::TestPackage;

class PackageReader : public ::testing::Test {
protected:
    // Each call overwrites the same package.dat, so only the latest bytes are checked.
    installer::CheckedPackage check(const std::string& bytes) {
        test_support::write_file(scratch_ / "package.dat", bytes);
        return installer::check_package(scratch_ / "package.dat");
    }
    installer::CheckedPackage check(const TestPackage& package) {
        return check(test_support::package_bytes(package));
    }

    test_support::ScratchFolder scratch_;
};

// Shortcut fields by version: only 4 has main_shortcut, 3 and 4 have the list.
TEST_F(PackageReader, VersionsUpToFourAreReadAndFiveIsRefused) {
    struct Case {
        std::int32_t version;
        bool accepted;
        bool main_shortcut;
        std::size_t shortcuts;
    };
    // Versions below 3, including -1 and 0, are written and read without shortcut fields, so the
    // shortcut and main_shortcut set below come back empty and false.
    static const Case cases[] = {
        /* 0*/ {-1, true, false, 0},
        /* 1*/ {0, true, false, 0},
        /* 2*/ {2, true, false, 0},
        /* 3*/ {3, true, false, 1},
        /* 4*/ {4, true, true, 1},
        /* 5*/ {5, false, false, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        TestPackage p;
        p.format_version = cases[i].version;
        p.main_shortcut = true;
        p.shortcuts = {{"组\\程序", "a.exe", 1}};
        p.default_directory = "目录";
        p.offer_run_after_exit = true;
        const auto result = check(p);
        ASSERT_EQ(result.problem == PackageProblem::kNone, cases[i].accepted);
        if (!cases[i].accepted)
            continue;
        // The folder and flag after the shortcut block read back in every accepted version, which
        // shows the reader skips exactly the fields that version lacks.
        EXPECT_EQ(result.header.main_shortcut, cases[i].main_shortcut);
        EXPECT_EQ(result.header.shortcuts.size(), cases[i].shortcuts);
        EXPECT_EQ(result.header.default_directory, "目录");
        EXPECT_TRUE(result.header.offer_run_after_exit);
    }
}

TEST_F(PackageReader, ShortOrForeignFilesAreRefused) {
    const std::string whole = test_support::package_bytes({});
    // Seven bytes cannot hold the four-byte magic and four-byte version.
    EXPECT_EQ(check(whole.substr(0, 7)).problem, PackageProblem::kBadFormat);
    // A magic one above the default 0x02BBF4F8 is refused like a foreign file.
    EXPECT_EQ(check(int_item(0x02BBF4F9) + whole.substr(4)).problem, PackageProblem::kBadFormat);
    EXPECT_EQ(check("").problem, PackageProblem::kBadFormat);
    // A file that does not exist gives kCannotOpen rather than kBadFormat.
    EXPECT_EQ(installer::check_package(scratch_ / "missing.dat").problem,
              PackageProblem::kCannotOpen);
}

TEST_F(PackageReader, TextEndsAtItsZeroByteAndReadingGoesOnAfterTheBlock) {
    TestPackage p;
    // The explicit length keeps the zero byte, at which a plain literal would end.
    p.readme_text = std::string("abc\0def", 7);
    p.licence_text = "许可";
    const auto result = check(p);
    ASSERT_EQ(result.problem, PackageProblem::kNone);
    // The text stops at the zero, but the whole block is skipped by its length prefix, so the
    // licence text after it reads correctly.
    EXPECT_EQ(result.header.readme_text, "abc");
    EXPECT_EQ(result.header.licence_text, "许可");
}

TEST_F(PackageReader, TitleAndFolderLoseHalfAndFullWidthBlanksAtBothEnds) {
    TestPackage p;
    // The full-width blank U+3000 is trimmed like an ASCII space at both ends, while the inner
    // ASCII space is kept.
    p.package_title = "\xE3\x80\x80 产品 名称 \xE3\x80\x80"; // U+3000 is GBK 0xA1 0xA1
    p.default_directory = "  \xE3\x80\x80"
                          "dir\xE3\x80\x80 ";
    const auto result = check(p);
    ASSERT_EQ(result.problem, PackageProblem::kNone);
    EXPECT_EQ(result.header.package_title, "产品 名称");
    EXPECT_EQ(result.header.default_directory, "dir");
}

TEST_F(PackageReader, HeaderCutAfterTheTitleReadsZeroValues) {
    TestPackage p;
    p.package_title = "标题";
    // Only magic, version 4 and the title block are present; every later header field is missing
    // from the file.
    const std::string bytes = int_item(p.magic) + int_item(4) + bytes_item(gbk("标题"));
    const auto result = check(bytes);
    ASSERT_EQ(result.problem, PackageProblem::kNone);
    const installer::PackageHeader& h = result.header;
    EXPECT_EQ(h.package_title, "标题");
    EXPECT_EQ(h.readme_text, "");
    EXPECT_FALSE(h.gradient_background);
    EXPECT_EQ(h.banner_position, 0);
    EXPECT_TRUE(h.side_picture.empty());
    EXPECT_TRUE(h.shortcuts.empty());
    EXPECT_EQ(h.default_directory, "");
    EXPECT_FALSE(h.offer_run_after_exit);
    // The payload starts at the end of the file, and the package is still accepted with nothing
    // after the header.
    EXPECT_EQ(h.payload_offset, bytes.size());
}

// The header reads zero values past the cut, but the payload then starts inside the cut block
// and its count no longer fits: the package is refused rather than installed half.
TEST_F(PackageReader, BlockLongerThanTheFileReadsZeroValuesAndThePackageIsRefused) {
    TestPackage p;
    std::string bytes = test_support::package_header_bytes(p);
    // Eight bytes of magic and version, four for the title's length prefix, then the title's GBK
    // bytes.
    const std::size_t title_end = 8 + 4 + gbk(p.package_title).size();
    // The readme block claims 1000 bytes, but only five follow.
    bytes = bytes.substr(0, title_end) + int_item(1000) + "short";
    test_support::write_file(scratch_ / "cut.dat", bytes);
    installer::PackageFile file(scratch_ / "cut.dat");
    const auto header = installer::read_package_header(file);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->readme_text, "");
    EXPECT_EQ(header->licence_text, "");
    EXPECT_EQ(header->gradient_mode, 0);
    // The payload offset points at the cut block's length prefix, not past the block.
    EXPECT_EQ(header->payload_offset, title_end);
    EXPECT_EQ(check(bytes).problem, PackageProblem::kBadFormat);
}

TEST_F(PackageReader, WalkYieldsRecordsAndNodePaths) {
    TestPackage p;
    // The second record comes from the current folder, so it is written with content_size -1 and
    // no content bytes.
    p.files = {{.kind = 2, .name = "bin\\主程序.exe", .content = "MZ"},
               {.kind = 6, .name = "c.ocx", .info = "ctl#x", .from_current_folder = true},
               {.kind = 0, .name = "last.txt", .content = "end"}};
    p.nodes = {{0, false, "文档", ""}, {1, false, "子", ""}, {2, true, "读我.txt", "hello"}};
    test_support::write_package(scratch_ / "p.dat", p);
    installer::PackageFile file(scratch_ / "p.dat");
    const auto header = installer::read_package_header(file);
    ASSERT_TRUE(header);
    installer::PayloadWalker walker(file, header->payload_offset);
    ASSERT_EQ(walker.read_file_count(), 3u);
    const auto first = walker.next_file();
    // Backslashes in stored names come back as forward slashes.
    EXPECT_EQ(first.name, "bin/主程序.exe");
    EXPECT_EQ(first.content_size, 2);
    const auto second = walker.next_file();
    EXPECT_EQ(second.content_size, -1);
    EXPECT_EQ(second.info, "ctl#x");
    // "ctl#x" is five ASCII bytes, so the GBK length equals the character count.
    EXPECT_EQ(second.info_length, 5);
    // content_size -1 carries no bytes: the next record starts right behind it.
    EXPECT_EQ(walker.next_file().name, "last.txt");
    ASSERT_EQ(walker.read_node_count(), 3u);
    // The first two nodes are read only so that the walk reaches the leaf.
    walker.next_node();
    walker.next_node();
    const auto leaf = walker.next_node();
    EXPECT_EQ(walker.node_path(leaf), "文档/子/读我.txt");
    EXPECT_EQ(leaf.content_size, 5u);
}

// Every refusal of the start-up: names leaving their folder, cut-off payloads, lying counts.
TEST_F(PackageReader, UnsafeOrCutOffPayloadsAreRefused) {
    const auto with_file_name = [](std::string name) {
        TestPackage p;
        p.files = {{.name = std::move(name), .content = "x"}};
        return test_support::package_bytes(p);
    };
    // Node 1 is a file, so parent 1 gives a folder whose parent is a file; parent 2 would be the
    // node itself.
    const auto with_node = [](std::int32_t parent, std::string name) {
        TestPackage p;
        p.nodes = {{0, true, "file", "x"}, {parent, false, std::move(name), ""}};
        return test_support::package_bytes(p);
    };
    const auto with_shortcut = [](TestPackage p, test_support::TestShortcut s) {
        p.shortcuts = {std::move(s)};
        return test_support::package_bytes(p);
    };
    const std::string header = test_support::package_header_bytes({});
    // The count sits right before the folder text and the five flags.
    const auto with_shortcut_count = [&header](std::int32_t count) {
        // The header ends with the default folder's length prefix and GBK bytes and five 4-byte
        // flags. Cutting those plus the 4-byte shortcut count, then appending a new count, leaves
        // a header that ends right after the count. For example, 测试产品 is 8 GBK bytes, so tail is
        // 4+8+20=32 and 36 bytes are removed.
        const std::size_t tail = 4 + gbk(TestPackage{}.default_directory).size() + 5 * 4;
        return header.substr(0, header.size() - tail - 4) + int_item(count);
    };
    TestPackage titled;
    titled.desktop_shortcut = true;
    // With a desktop shortcut wanted, the title is used in paths, so a title that climbs out with
    // ".." is refused.
    titled.package_title = "..\\..\\x";
    const std::string whole = with_file_name("a.txt");
    // Texts that reach "uninstall.ini", entries or paths, each with a control character.
    const auto with_header_text = [](std::string TestPackage::*field, std::string text) {
        TestPackage p;
        p.*field = std::move(text);
        return test_support::package_bytes(p);
    };
    const auto with_info = [](std::int32_t kind, std::string info) {
        TestPackage p;
        p.files = {{.kind = kind, .name = "c.ocx", .info = std::move(info), .content = "x"}};
        return test_support::package_bytes(p);
    };

    struct Case {
        const char* note;
        std::string bytes;
    };
    const Case cases[] = {
        {"absolute name", with_file_name("\\etc\\passwd")},
        {"absolute slash name", with_file_name("/etc/passwd")},
        {"drive letter", with_file_name("c:\\x")},
        {"dot dot", with_file_name("a\\..\\..\\x")},
        {"empty name", with_file_name("")},
        {"line break", with_file_name("a\r\n2=x")},
        {"tab", with_file_name("a\tb")},
        {"node dot dot", with_node(0, "..")},
        {"parent is a file", with_node(1, "d")},
        {"parent not earlier", with_node(2, "d")},
        {"shortcut name", with_shortcut({}, {"..\\x", "a.exe", 1})},
        {"folder target", with_shortcut({}, {"g", "..\\..", 0})},
        {"title in paths", test_support::package_bytes(titled)},
        {"file count 2^31-1", header + int_item(0x7FFFFFFF)},
        {"node count beyond file", header + int_item(0) + int_item(1000)},
        {"cut inside content", whole.substr(0, whole.size() - 5)},
        {"cut inside name", header + int_item(1) + int_item(0) + int_item(50) + "ab"},
        {"cut inside count", header + "\x01\x00"},
        {"shortcut count beyond file", with_shortcut_count(0x7FFFFFFF)},
        {"folder with records",
         with_header_text(&TestPackage::default_directory, "产品\r\n[uninstall]\r\n1=/home")},
        {"title with a line feed", with_header_text(&TestPackage::package_title, "产\n品")},
        {"title with DEL", with_header_text(&TestPackage::package_title, "产品\x7F")},
        {"control info with records", with_info(6, "控件#1\r\n[uninstall]\r\n1=/home")},
        {"plain file info with a tab", with_info(0, "a\tb")},
        {"shortcut target with a break", with_shortcut({}, {"组\\程序", "a.exe\r\nx", 1})},
        {"shortcut name with a break", with_shortcut({}, {"组\\程\r序", "a.exe", 1})},
        {"a staging folder's journal", with_file_name(".wendrel-Ab12Cd\\journal")},
        {"a staging folder deeper down", with_node(0, "d\\.wendrel-x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(check(c.bytes).problem, PackageProblem::kBadFormat);
    }
}

TEST_F(PackageReader, SafeNamesAndAnEmptyPayloadAreAccepted) {
    TestPackage p;
    // Dots inside a name, as in 名..字, do not form a parent step and are accepted.
    p.files = {{.name = "a\\b\\c.txt", .content = ""}, {.name = "名..字.txt", .content = "x"}};
    // A node with the negative parent -5 is accepted as well.
    p.nodes = {{0, false, "d", ""}, {-5, true, "top.txt", "t"}, {1, true, "in.txt", ""}};
    // The pages' own texts keep their line breaks.
    p.licence_text = "第一条\r\n第二条\t完";
    p.readme_text = "自述\r\n";
    EXPECT_EQ(check(p).problem, PackageProblem::kNone);
    // The header alone, with neither file nor node count, is accepted.
    EXPECT_EQ(check(test_support::package_header_bytes({})).problem, PackageProblem::kNone);
}

} // namespace
