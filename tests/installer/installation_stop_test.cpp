/*
 * Tests that a stopped or failed install leaves the product folder the same as a snapshot taken
 * before the run, and that a declined stop lets the install finish. SetUp seeds the folder with an
 * old a.txt and uninstall list, then snapshots it into before_. Each test runs install on the
 * three-file package, then checks the outcome, the failure message and the folder tree. The table
 * test wipes the folder and reruns SetUp after each row, so every row starts from the same seed.
 */
#include "installer/installer_fixture.h"

#include <unistd.h>

#include <functional>

namespace {

using installer::InstallOutcome;
using test_support::read_file;
using test_support::TestPackage;
using test_support::write_file;
namespace fs = std::filesystem;

// A stop answered with "是" or a fatal error leaves the installation folder as it was: the
// earlier installation's files and list stay, and the folders this run made go.
class InstallationStop : public test_support::InstallerFixture {
protected:
    // The table test calls this again after removing the folder, which is why it creates the
    // folder first.
    void SetUp() override {
        fs::create_directories(product());
        write_file(product() + "/a.txt", "old a");
        write_file(product() + "/uninstall.ini", "[uninstall]\r\n1=old\r\n");
        // Taken after both writes, so every untouched-folder check compares against the seeded old
        // installation.
        before_ = tree(product());
    }

    static TestPackage three_files() {
        TestPackage p;
        p.uninstall_support = true;
        // a.txt collides with the seeded file, so putting the folder back means "old a" must
        // return.
        p.files = {{.name = "a.txt", .content = "new a"},
                   {.name = "b.txt", .content = "new b"},
                   {.name = "c.txt", .content = "new c"}};
        p.nodes = {{0, false, "新目录", ""}, {1, true, "f", "x"}};
        return p;
    }

    std::map<std::string, std::string> before_;
};

TEST_F(InstallationStop, QuitAfterSomeFilesLeavesTheFolderAsItWas) {
    int asked = 0;
    // The callback returns true only on its third call, so earlier stop requests are answered no
    // and the third is answered yes.
    const auto result = install(three_files(), product(), {{}, [&] { return ++asked == 3; }});
    EXPECT_EQ(result.outcome, InstallOutcome::kStopped);
    EXPECT_EQ(tree(product()), before_);
    // A stopped run must leave reg_calls empty as well as the files.
    EXPECT_TRUE(setup_->reg_calls.empty());
}

TEST_F(InstallationStop, QuitInPartBRemovesTheFoldersThisRunMade) {
    // Neither 新 nor 深 exists yet, so the run must create both; the check below looks for the top
    // one, so both must be removed.
    const std::string folder = (home() / "新" / "深").string();
    int asked = 0;
    // Yes comes on the fifth request here, later than in the previous test.
    const auto result = install(three_files(), folder, {{}, [&] { return ++asked == 5; }});
    EXPECT_EQ(result.outcome, InstallOutcome::kStopped);
    EXPECT_FALSE(fs::exists(home() / "新"));
}

TEST_F(InstallationStop, AnswerNoLosesNoRecord) {
    // Provides the uninstaller in the source folder; without it the run fails, as
    // MissingUninstallerIsFatalBeforeAnythingMoves shows.
    write_file(source() / "uninstall.exe", "U");
    // The wizard answers the stop request itself; "否" means go on.
    const auto result = install(three_files(), product(), {{}, [] { return false; }});
    ASSERT_EQ(result.outcome, InstallOutcome::kFinished);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "新目录/f"})
        EXPECT_TRUE(fs::exists(product() + "/" + name)) << name;
}

TEST_F(InstallationStop, FatalCopyFailureMidwayLeavesTheFolderAsItWas) {
    TestPackage p = three_files();
    // The middle file is marked from_current_folder and never written, so copying it fails with
    // the message checked below.
    p.files[1] = {.name = "missing.dll", .from_current_folder = true};
    const auto result = install(p, product());
    EXPECT_EQ(result.outcome, InstallOutcome::kFailed);
    EXPECT_EQ(result.failure_message, "复制文件“" + product() + "/missing.dll”失败!");
    EXPECT_EQ(tree(product()), before_);
}

TEST_F(InstallationStop, MissingUninstallerIsFatalBeforeAnythingMoves) {
    // No uninstall.exe is written to source() here, so copying it fails and the folder must be
    // untouched.
    const auto result = install(three_files(), product());
    EXPECT_EQ(result.outcome, InstallOutcome::kFailed);
    EXPECT_EQ(result.failure_message, "复制文件“" + product() + "/uninstall.exe”失败!");
    EXPECT_EQ(tree(product()), before_);
}

// The move brings the files in one by one, keeping aside each file it replaces; a failure at
// any point of it puts every kept file back and removes every moved one and every folder it
// made, so the folder is exactly as before, "uninstall.ini" included.
TEST_F(InstallationStop, FailureAtEachPointOfTheMoveLeavesTheFolderAsItWas) {
    struct Case {
        const char* note;
        std::function<void(TestPackage&)> change_package;
        std::function<void()> change_folder;
        const char* blocked; // the path the box names, below the folder
    };
    // Builds a folder change that replaces the named entry with a directory holding a kept child,
    // so a file cannot be created at that name and the rollback must keep the child.
    const auto folder_at = [this](const char* name) {
        return [this, name] {
            fs::remove(product() + "/" + name);
            fs::create_directories(product() + "/" + name + "/kept");
        };
    };
    const auto no_package_change = [](TestPackage&) {};
    const Case cases[] = {
        /* 0*/ {"a file where the payload's folder goes", no_package_change,
                [this] { write_file(product() + "/新目录", "old file"); }, "新目录"},
        /* 1*/
        {"a part A file and a part B folder of one name",
         [](TestPackage& p) {
             // Adds a node named b.txt, the same name as the second file.
             p.nodes.push_back({0, false, "b.txt", ""});
         },
         [] {}, "b.txt"},
        /* 2*/
        {"a folder where the second file goes", no_package_change, folder_at("b.txt"), "b.txt"},
        /* 3*/
        {"a folder where the third file goes", no_package_change, folder_at("c.txt"), "c.txt"},
        /* 4*/
        {"a folder where the uninstaller goes", no_package_change, folder_at("uninstall.exe"),
         "uninstall.exe"},
        /* 5*/
        {"a folder where the uninstall list goes, the last step", no_package_change,
         folder_at("uninstall.ini"), "uninstall.ini"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + c.note);
        write_file(source() / "uninstall.exe", "U");
        // The folder is changed before the snapshot, so each row compares against its own altered
        // folder, not before_.
        c.change_folder();
        const auto before = tree(product());
        TestPackage p = three_files();
        c.change_package(p);
        const auto result = install(p, product());
        EXPECT_EQ(result.outcome, InstallOutcome::kFailed);
        EXPECT_EQ(result.failure_message, "创建文件“" + product() + "/" + c.blocked + "”失败!");
        EXPECT_EQ(tree(product()), before);
        // The uninstaller in the source folder must still hold what was written.
        EXPECT_EQ(read_file(source() / "uninstall.exe"), "U");
        EXPECT_TRUE(setup_->reg_calls.empty());
        // Wiping and reseeding resets both the folder and before_ for the next row.
        fs::remove_all(product());
        SetUp();
    }
}

TEST_F(InstallationStop, FolderThatCannotBeMadeIsNamedAsTheUserChoseIt) {
    // a.txt is a seeded file, so nothing can be created below it; the message must name the path
    // exactly as passed.
    const std::string folder = product() + "/a.txt/新";
    const auto result = install(three_files(), folder);
    EXPECT_EQ(result.outcome, InstallOutcome::kFailed);
    EXPECT_EQ(result.failure_message, "创建文件“" + folder + "”失败!");
    EXPECT_EQ(tree(product()), before_);
}

TEST_F(InstallationStop, LinkBelowTheFolderIsRefusedAndTheOutsideStaysUntouched) {
    const fs::path outside = scratch_ / "outside";
    fs::create_directories(outside);
    // Puts a directory link where the package's 新目录 goes; outside must stay empty and the seeded
    // a.txt unchanged.
    fs::create_directory_symlink(outside, product() + "/新目录");
    const auto result = install(three_files(), product());
    EXPECT_EQ(result.outcome, InstallOutcome::kFailed);
    EXPECT_EQ(result.failure_message, "创建文件“" + product() + "/新目录”失败!");
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(read_file(product() + "/a.txt"), "old a");
}

TEST_F(InstallationStop, LinkedFileNameIsRefusedToo) {
    const fs::path outside = scratch_ / "outside.txt";
    write_file(outside, "keep");
    // A file link at b.txt must not let the run write through it to outside.txt.
    fs::create_symlink(outside, product() + "/b.txt");
    const auto result = install(three_files(), product());
    EXPECT_EQ(result.outcome, InstallOutcome::kFailed);
    EXPECT_EQ(read_file(outside), "keep");
}

} // namespace
