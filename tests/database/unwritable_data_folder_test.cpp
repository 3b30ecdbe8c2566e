#include "data_folder_fixture.h"
#include "support/keyboard_user.h"
#include "support/other_user.h"
#include "support/program_copy.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace database::testing {
namespace {

namespace fs = std::filesystem;
namespace steps = test_support::user_steps;

// A program folder that its user may use but whose data folder they cannot write: the files in
// it are theirs and whole, the folder is not theirs. Run as root, the user is another one.
class UnwritableDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        make_program_folder(program_.path(), settings_, numbered_records(2, 6901234567000),
                            "login");
        codes_ = stored_column(program_.path(), settings_.database_password, kCode);
        fs::create_directories(home_);
        // Another user passes through the scratch folder to the program and their home.
        fs::permissions(scratch_.path(),
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        test_support::give_to(program_.path(), user_);
        test_support::give_to(home_, user_);
        // The runtime folder is to be its user's alone.
        fs::permissions(home_, fs::perms::owner_all);
        // The data folder stays the tests' own user's, who may not write it either when they
        // run the program themselves.
        if (user_) {
            ASSERT_EQ(lchown(data().c_str(), geteuid(), getegid()), 0);
        }
        fs::permissions(data(), user_ ? fs::perms(0755) : fs::perms(0555));
    }
    void TearDown() override {
        fs::permissions(data(), fs::perms::owner_all, fs::perm_options::add);
    }

    fs::path data() const { return program_ / "data"; }

    // The boxes the generator showed until the first one, with a user at its keyboard who
    // clicks `button` of the main window.
    std::vector<std::string> boxes_after(const std::string& button) {
        const fs::path folder = home_ / button;
        const test_support::KeyboardUser user(folder, {steps::click("SplashWindow"),
                                                       steps::click("MainWindow", button),
                                                       steps::saw(""), steps::report("told")});
        test_support::give_to(folder, user_);
        test_support::Environment environment = user.environment();
        for (const char* name : {"HOME", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_DATA_HOME",
                                 "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            environment.emplace_back(name, home_.string());
        const test_support::UserRun run =
            test_support::run_as(user_, {(program_ / "zorvik").string()}, environment,
                                 [&user] { return user.reported("told"); });
        EXPECT_TRUE(run.stopped) << "exit " << run.exit_code << ", report:\n"
                                 << test_support::read_file(user.report_file());
        return user.box_texts();
    }

    test_support::ScratchFolder scratch_;
    test_support::ProgramCopy program_{scratch_ / "program"};
    fs::path home_ = scratch_ / "home";
    std::optional<test_support::UserIds> user_ = test_support::user_without_root_rights();
    DatabaseSettings settings_;
    std::vector<std::string> codes_;
};

// The login and the query window name the folder that cannot be written; neither calls a
// whole database damaged or missing, and nothing in the folder changes.
TEST_F(UnwritableDataFolder, IsNamedAsAFolderThatCannotBeWritten) {
    const std::string told = "数据文件夹“" + data().string() +
                             "”不能写入，其中的数据库无法打开！请检查您对这个文件夹的权限。";
    for (const std::string button : {"超级按钮4", "超级按钮5"}) {
        SCOPED_TRACE(button);
        EXPECT_EQ(boxes_after(button), std::vector<std::string>{told});
    }
    EXPECT_EQ(stored_column(program_.path(), settings_.database_password, kCode), codes_);
}

} // namespace
} // namespace database::testing
