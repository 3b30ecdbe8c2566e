#include "data_folder_faults.h"
#include "started_generator.h"
#include "support/keyboard_user.h"
#include "support/program_copy.h"
#include "symbols/check_digit.h"

#include <gtest/gtest.h>

namespace database::testing {
namespace {

namespace fs = std::filesystem;
namespace steps = test_support::user_steps;

// What a power cut leaves of a folder: each file as its last sync put it on the disk (the
// copies the fault shim kept), a file not synced since the program started as it was before,
// and a file made since and never synced not at all.
void cut_power(const fs::path& folder, const fs::path& before, const fs::path& synced) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    for (const fs::path& file : files) {
        const fs::path name = file.lexically_relative(folder);
        if (fs::exists(synced / name))
            fs::copy_file(synced / name, file, fs::copy_options::overwrite_existing);
        else if (fs::exists(before / name))
            fs::copy_file(before / name, file, fs::copy_options::overwrite_existing);
        else
            fs::remove(file);
    }
}

std::string with_check_digit(const std::string& digits) {
    return digits + std::to_string(symbols::compute_mod10_check_digit(digits));
}

const std::string kLogin = "old login";
const std::string kList = "超级列表框1";

std::vector<std::string> logged_in(std::vector<std::string> then) {
    std::vector<std::string> script{
        steps::click("SplashWindow"), steps::click("MainWindow", "超级按钮4"),
        steps::password(kLogin), steps::rows("DatabaseWindow", kList, 3)};
    script.insert(script.end(), then.begin(), then.end());
    return script;
}

std::vector<std::string> added(const std::string& code, int rows) {
    return {steps::type("DatabaseWindow", "条码号码", code), steps::click("DatabaseWindow", "添加"),
            steps::rows("DatabaseWindow", kList, rows)};
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class PowerCut : public ::testing::Test {
protected:
    void SetUp() override {
        make_program_folder(program_.path(), settings_, numbered_records(3, 6901234567000), kLogin);
        fs::copy(program_ / "data", before_, fs::copy_options::recursive);
    }

    fs::path data() const { return program_ / "data"; }

    // Runs the generator until the user has seen every change confirmed, kills it there and
    // cuts the power; false when the program ended before.
    bool run_and_cut(std::vector<std::string> script) {
        script.push_back(steps::report("confirmed"));
        fs::remove_all(synced_);
        fs::remove_all(data());
        fs::copy(before_, data(), fs::copy_options::recursive);
        const test_support::KeyboardUser user(scratch_ / "user", script);
        const test_support::FaultRun run =
            run_generator_until(program_.path(), user, "confirmed", {{"FAULT_SYNCED", synced_}});
        EXPECT_TRUE(run.stopped) << "the program ended before the user saw every change, exit "
                                 << run.exit_code << ", report:\n"
                                 << test_support::read_file(user.report_file());
        if (run.stopped)
            cut_power(data(), before_, synced_ / "data");
        return run.stopped;
    }

    test_support::ScratchFolder scratch_;
    test_support::ProgramCopy program_{scratch_ / "program"};
    DatabaseSettings settings_;
    fs::path before_ = scratch_ / "before";
    fs::path synced_ = scratch_ / "synced";
};

// Each change that the window confirmed, its list or its box, is on the disk when the program
// is killed right after it and the power cut before anything else is written.
TEST_F(PowerCut, EveryChangeTheWindowConfirmedOutlivesIt) {
    const std::string first = "6901234567000", second = "6901234567001", third = "6901234567002";
    const std::string a = with_check_digit("690123456780"), b = with_check_digit("690123456781");
    struct Case {
        const char* what;
        std::vector<std::string> script;
        std::vector<std::string> codes; // stored afterwards, in file order
        std::string first_name;         // the product name of the first record
        std::string login;              // the login password stored
    };
    const std::vector<std::string> batch{with_check_digit("690123456700"),
                                         with_check_digit("690123456701"),
                                         with_check_digit("690123456702")};
    const Case cases[] = {
        /* 0*/ {"two adds",
                logged_in(joined({added(a, 4), added(b, 5)})),
                {first, second, third, a, b},
                "",
                kLogin},
        /* 1*/
        {"a modify",
         logged_in({steps::select("DatabaseWindow", kList, 0),
                    steps::type("DatabaseWindow", "产品名称", "改过的名称"),
                    steps::click("DatabaseWindow", "修改"),
                    steps::shows("DatabaseWindow", "修改成功")}),
         {first, second, third},
         "改过的名称",
         kLogin},
        /* 2*/
        {"a delete",
         logged_in({steps::select("DatabaseWindow", kList, 1),
                    steps::click("DatabaseWindow", "删除"),
                    steps::rows("DatabaseWindow", kList, 2)}),
         {first, third},
         "",
         kLogin},
        /* 3*/
        {"clearing",
         logged_in({steps::menu("DatabaseWindow", kList, "清空条码库"),
                    steps::rows("DatabaseWindow", kList, 0)}),
         {},
         "",
         kLogin},
        /* 4*/
        {"a new login password",
         logged_in({steps::type("DatabaseWindow", "旧密码", kLogin),
                    steps::type("DatabaseWindow", "新密码", "new login"),
                    steps::type("DatabaseWindow", "重复", "new login"),
                    steps::click("DatabaseWindow", "按钮1"), steps::saw("新管理员密码设置成功")}),
         {first, second, third},
         "",
         "new login"},
        /* 5*/
        {"a batch add",
         {steps::click("SplashWindow"), steps::page("MainWindow", "新选择夹1", 1),
          steps::type("MainWindow", "起始编辑框", "690123456700"),
          steps::type("MainWindow", "数量编辑框", "3"), steps::click("MainWindow", "生成"),
          steps::rows("MainWindow", kList, 3), steps::click("MainWindow", "超级按钮8"),
          steps::password(kLogin), steps::rows("DatabaseWindow", kList, 6)},
         {first, second, third, batch[0], batch[1], batch[2]},
         "",
         kLogin},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + c.what);
        if (!run_and_cut(c.script))
            continue;
        EXPECT_EQ(stored_column(program_.path(), settings_.database_password, kCode), c.codes);
        const auto names =
            stored_column(program_.path(), settings_.database_password, kProductName);
        EXPECT_EQ(names.empty() ? "" : names.front(), c.first_name);
        EXPECT_EQ(accepted_login(program_.path(), settings_, {kLogin, "new login"}), c.login);
    }
}

// The batch add's run of adds commits in groups without a sync each; its records are on the
// disk all the same once the run has ended.
TEST_F(PowerCut, AnAddRunIsOnTheDiskOnceItEnds) {
    constexpr int kAdded = 2 * RecordFile::kAddsPerCommit + 1;
    const fs::path done = scratch_ / "run ended";
    const test_support::FaultRun run = test_support::run_with_fault(
        {kDataFolderProbe, "add-run", program_.path().string(), std::to_string(kAdded),
         done.string()},
        program_.path(), test_support::Fault::kNone, 0, {{"FAULT_SYNCED", synced_}},
        [&done] { return fs::exists(done); });
    ASSERT_TRUE(run.stopped) << "exit " << run.exit_code;
    cut_power(data(), before_, synced_ / "data");
    EXPECT_EQ(stored_column(program_.path(), settings_.database_password, kCode).size(),
              3u + kAdded);
}

} // namespace
} // namespace database::testing
