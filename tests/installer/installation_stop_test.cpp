#include "installer/installer_fixture.h"

#include <unistd.h>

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
    void SetUp() override {
        fs::create_directories(product());
        write_file(product() + "/a.txt", "old a");
        write_file(product() + "/uninstall.ini", "[uninstall]\r\n1=old\r\n");
        before_ = tree(product());
    }

    static TestPackage three_files() {
        TestPackage p;
        p.uninstall_support = true;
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
    const auto result = install(three_files(), product(), {{}, [&] { return ++asked == 3; }});
    EXPECT_EQ(result.outcome, InstallOutcome::kStopped);
    EXPECT_EQ(tree(product()), before_);
    EXPECT_TRUE(setup_->reg_calls.empty());
}

TEST_F(InstallationStop, QuitInPartBRemovesTheFoldersThisRunMade) {
    const std::string folder = (home() / "新" / "深").string();
    int asked = 0;
    const auto result = install(three_files(), folder, {{}, [&] { return ++asked == 5; }});
    EXPECT_EQ(result.outcome, InstallOutcome::kStopped);
    EXPECT_FALSE(fs::exists(home() / "新"));
}

TEST_F(InstallationStop, AnswerNoLosesNoRecord) {
    write_file(source() / "uninstall.exe", "U");
    // The wizard answers the stop request itself; "否" means go on.
    const auto result = install(three_files(), product(), {{}, [] { return false; }});
    ASSERT_EQ(result.outcome, InstallOutcome::kFinished);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "新目录/f"})
        EXPECT_TRUE(fs::exists(product() + "/" + name)) << name;
}

TEST_F(InstallationStop, FatalCopyFailureMidwayLeavesTheFolderAsItWas) {
    TestPackage p = three_files();
    p.files[1] = {.name = "missing.dll", .from_current_folder = true};
    const auto result = install(p, product());
    EXPECT_EQ(result.outcome, InstallOutcome::kFailed);
    EXPECT_EQ(result.failure_message, "复制文件“" + product() + "/missing.dll”失败!");
    EXPECT_EQ(tree(product()), before_);
}

TEST_F(InstallationStop, MissingUninstallerIsFatalBeforeAnythingMoves) {
    const auto result = install(three_files(), product());
    EXPECT_EQ(result.outcome, InstallOutcome::kFailed);
    EXPECT_EQ(result.failure_message, "复制文件“" + product() + "/uninstall.exe”失败!");
    EXPECT_EQ(tree(product()), before_);
}

TEST_F(InstallationStop, LinkBelowTheFolderIsRefusedAndTheOutsideStaysUntouched) {
    const fs::path outside = scratch_ / "outside";
    fs::create_directories(outside);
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
    fs::create_symlink(outside, product() + "/b.txt");
    const auto result = install(three_files(), product());
    EXPECT_EQ(result.outcome, InstallOutcome::kFailed);
    EXPECT_EQ(read_file(outside), "keep");
}

} // namespace
