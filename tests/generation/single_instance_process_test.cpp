#include "platform/named_mutex.h"
#include "support/scratch_folder.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace {

using namespace std::chrono_literals;

// Real generator processes started from the build's program folder, each logging its message
// boxes to a file instead of showing them.
class GeneratorProcesses : public ::testing::Test {
protected:
    std::unique_ptr<QProcess> start(const std::string& log_name) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", QString::fromStdString((scratch_ / "tmp").string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((scratch_ / "userdata").string()));
        env.insert("ZORVIK_DIALOG_LOG", QString::fromStdString((scratch_ / log_name).string()));
        process->setProcessEnvironment(env);
        process->start(PROGRAM_FOLDER "/zorvik", {});
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    // Waits until some process holds the instance mutex.
    bool wait_for_instance() {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (platform::NamedMutex::is_held_elsewhere("Kestrune"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    std::vector<std::string> log_lines(const std::string& log_name) {
        std::ifstream in(scratch_ / log_name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static void kill(QProcess& process) {
        process.kill();
        process.waitForFinished(10000);
    }

    test_support::ScratchFolder scratch_;
};

TEST_F(GeneratorProcesses, SecondInstanceWarnsOnceAndEndsWithZero) {
    auto first = start("first.log");
    ASSERT_TRUE(wait_for_instance());

    auto second = start("second.log");
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(log_lines("second.log"),
              std::vector<std::string>{"Zorvik:|48|请不要重复运行本程序！"});
    EXPECT_EQ(first->state(), QProcess::Running);
    kill(*first);
}

TEST_F(GeneratorProcesses, StartAfterTheFirstWasKilledSucceeds) {
    auto first = start("first.log");
    ASSERT_TRUE(wait_for_instance());
    kill(*first);

    auto next = start("next.log");
    ASSERT_TRUE(wait_for_instance());
    EXPECT_FALSE(next->waitForFinished(1500));
    EXPECT_EQ(next->state(), QProcess::Running);
    EXPECT_TRUE(log_lines("next.log").empty());
    kill(*next);
}

} // namespace
