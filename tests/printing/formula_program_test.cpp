#include "platform/limited_process.h"
#include "report_window_fixture.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

// The formula evaluator's program "zorvik_formulas" as it may be found beside the program: gone,
// not executable, or ending before it can evaluate. These tests run in a copy of this test
// program in a scratch folder, where the evaluator's program is whatever the test makes it.

namespace printing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramName = "zorvik_formulas";
// Set for the copy of this program: the state to give the evaluator's program there.
constexpr const char* kStateVariable = "ZORVIK_TEST_FORMULA_PROGRAM";
// Beside the copy: a working evaluator program to put in place.
constexpr const char* kWorkingCopy = "zorvik_formulas.working";

enum class ProgramState { kMissing, kNotExecutable, kEndsAtOnce };
constexpr std::array<const char*, 3> kStateNames{"missing", "not executable", "ends at once"};

void make_program(ProgramState state, const fs::path& program) {
    fs::remove(program);
    switch (state) {
    case ProgramState::kMissing:
        break;
    case ProgramState::kNotExecutable:
        fs::copy_file(program.parent_path() / kWorkingCopy, program);
        fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
        break;
    case ProgramState::kEndsAtOnce:
        std::ofstream(program) << "#!/bin/sh\nexit 0\n";
        fs::permissions(program, fs::perms::owner_all);
        break;
    }
}

void make_working_program(const fs::path& program) {
    fs::remove(program);
    fs::copy_file(program.parent_path() / kWorkingCopy, program);
    fs::permissions(program, fs::perms::owner_all);
}

// The processes that this one started and that have not been waited for: with `zombies`, those
// that have ended.
std::vector<pid_t> child_processes(bool zombies) {
    std::vector<pid_t> children;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto name_end = line.rfind(')');
        if (name_end == std::string::npos)
            continue;
        std::istringstream fields(line.substr(name_end + 1));
        char state = 0;
        pid_t parent = 0;
        fields >> state >> parent;
        if (parent == getpid() && (!zombies || state == 'Z'))
            children.push_back(std::stoi(name));
    }
    return children;
}

class EvaluatorProgram : public ReportWindowTest {
protected:
    // In a copy of this program: the entry check and the report each say once that the
    // program cannot be started, naming it, and leave no ended process behind.
    void tell_once_in_this_copy(ProgramState state) {
        const fs::path program = platform::helper_program(kProgramName);
        const std::string told = "无法启动公式计算程序“" + program.string() +
                                 "”，公式列不能计算！请检查该程序是否存在并且可以执行。";
        make_program(state, program);
        ReportSettingsWindow& settings = open();
        FormulaWindow& window = type_formula(settings, "金额", "[零售价格]*[数 量]");
        for (int check = 0; check < 2; ++check) {
            if (check > 0)
                QTest::mouseClick(window.ok_button(), Qt::LeftButton);
            EXPECT_EQ(box_texts(), std::vector<std::string>{told}) << "check " << check;
            for (const platform::ShownBox& box : dialogs_->boxes) {
                EXPECT_EQ(box.caption, "错误");
                EXPECT_EQ(box.style, platform::kError);
            }
            dialogs_->boxes.clear();
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(child_processes(true), std::vector<pid_t>{}) << "check " << check;
        }

        // Entered while the program works; then it is gone and its process killed.
        make_working_program(program);
        QTest::mouseClick(window.ok_button(), Qt::LeftButton);
        flush();
        ASSERT_EQ(settings.custom_columns().size(), 1u);
        EXPECT_EQ(box_texts(), std::vector<std::string>{});
        make_program(state, program);
        for (pid_t evaluator : child_processes(false))
            kill(evaluator, SIGKILL);
        QTest::mouseClick(settings.controls().preview, Qt::LeftButton);
        flush();
        ReportPreview* preview = open_preview();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(box_texts(), std::vector<std::string>{told});
        EXPECT_EQ(preview->grid().text(3, 5), "金额");
        EXPECT_EQ(preview->grid().text(4, 5), "");
        EXPECT_EQ(preview->grid().text(5, 5), "");
        EXPECT_EQ(child_processes(true), std::vector<pid_t>{});
    }
};

// Runs itself in a copy of this program, once for each state of the evaluator's program
// beside the copy.
TEST_F(EvaluatorProgram, IsNamedOnceWhenItCannotBeStarted) {
    if (const char* state = std::getenv(kStateVariable))
        return tell_once_in_this_copy(static_cast<ProgramState>(std::atoi(state)));
    const fs::path folder = scratch_ / "bin";
    fs::create_directories(folder);
    const fs::path copy = folder / "report_window_tests";
    fs::copy_file("/proc/self/exe", copy);
    fs::permissions(copy, fs::perms::owner_all);
    fs::copy_file(platform::helper_program(kProgramName), folder / kWorkingCopy);
    for (std::size_t state = 0; state < kStateNames.size(); ++state) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert(kStateVariable, QString::number(state));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QString::fromStdString(copy.string()),
                    {"--gtest_filter=EvaluatorProgram.IsNamedOnceWhenItCannotBeStarted"});
        ASSERT_TRUE(child.waitForFinished(120000)) << kStateNames[state];
        const std::string output = child.readAll().toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << kStateNames[state];
        EXPECT_EQ(child.exitCode(), 0) << kStateNames[state] << "\n" << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    }
}

} // namespace
} // namespace printing
