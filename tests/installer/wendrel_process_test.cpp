#include "installer/package_writer.h"
#include "support/program_copy.h"
#include "support/scratch_folder.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The real program started from a copy of the program folder, logging its boxes to a file.
class WendrelProcess : public ::testing::Test {
protected:
    std::vector<std::string> run(const QStringList& arguments, const QString& clicks = {}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", QString::fromStdString(scratch_.path().string() + "/userdata/home"));
        env.insert("XDG_DATA_HOME", QString::fromStdString((scratch_ / "userdata").string()));
        env.insert("WENDREL_DIALOG_LOG", QString::fromStdString((scratch_ / "boxes.log").string()));
        if (!clicks.isEmpty())
            env.insert("WENDREL_CLICKS", clicks);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QString::fromStdString(scratch_.path().string()));
        process.start(QString::fromStdString((program_ / "wendrel").string()), arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        std::ifstream in(scratch_ / "boxes.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    QString path(const std::string& name) {
        return QString::fromStdString((scratch_ / name).string());
    }

    test_support::ScratchFolder scratch_;
    test_support::ProgramCopy program_{scratch_ / "program"};
};

TEST_F(WendrelProcess, ArgumentCountOtherThanOneIsRefused) {
    EXPECT_EQ(run({}), std::vector<std::string>{"错误|16|命令行错误!"});
    fs::remove(scratch_ / "boxes.log");
    EXPECT_EQ(run({"a", "b"}), std::vector<std::string>{"错误|16|命令行错误!"});
}

TEST_F(WendrelProcess, MissingFileIsRefused) {
    EXPECT_EQ(run({path("缺少 的.dat")}), std::vector<std::string>{"错误|16|数据文件名不存在!"});
}

TEST_F(WendrelProcess, BadPackageIsRefusedAndStays) {
    test_support::TestPackage unsafe;
    unsafe.files = {{.name = "..\\..\\escape.txt", .content = "x"}};
    test_support::write_package(scratch_ / "带 空格.dat", unsafe);
    EXPECT_EQ(run({path("带 空格.dat")}),
              std::vector<std::string>{"错误|16|读取或解析数据文件失败!"});
    EXPECT_TRUE(fs::exists(scratch_ / "带 空格.dat"));
    EXPECT_FALSE(fs::exists(scratch_.path().parent_path() / "escape.txt"));
}

// A pipe at the package path would block the open for good: it is refused at once.
TEST_F(WendrelProcess, PipeAsPackageIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo((scratch_ / "管道.dat").c_str(), 0600), 0);
    EXPECT_EQ(run({path("管道.dat")}), std::vector<std::string>{"错误|16|打开数据文件失败!"});
}

// The whole way of a user: the wizard installs a package whose main program is a script, and
// its menu entry starts it through the desktop.
TEST_F(WendrelProcess, InstalledScriptRunsFromItsMenuEntry) {
    test_support::TestPackage p;
    p.main_shortcut = true;
    p.start_menu_shortcuts = true;
    p.files = {
        {.kind = 2, .name = "bin\\问候.sh", .content = "#!/bin/sh\necho \"你好，$USER_NOTE\"\n"}};
    test_support::write_package(scratch_ / "产品.dat", p);
    EXPECT_TRUE(run({path("产品.dat")}, "下一步按钮,下一步按钮,下一步按钮,取消按钮").empty());
    EXPECT_FALSE(fs::exists(scratch_ / "产品.dat"));

    const fs::path entry = scratch_ / "userdata" / "applications" / "测试产品" / "测试产品.desktop";
    ASSERT_TRUE(fs::exists(entry));
    const std::string command =
        "USER_NOTE=世界 timeout 20 gio launch '" + entry.string() + "' 2>&1";
    // Read to the end: the launched script holds the pipe until it has printed.
    FILE* launched = popen(command.c_str(), "r");
    ASSERT_NE(launched, nullptr);
    std::string output;
    char buffer[256];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, launched))
        output.append(buffer, n);
    EXPECT_EQ(pclose(launched), 0);
    EXPECT_EQ(output, "你好，世界\n");
}

} // namespace
