#include "installer/package_writer.h"
#include "support/scratch_folder.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// The real program started from the build's program folder, logging its boxes to a file.
class WendrelProcess : public ::testing::Test {
protected:
    std::vector<std::string> run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", QString::fromStdString(scratch_.path().string() + "/userdata/home"));
        env.insert("XDG_DATA_HOME", QString::fromStdString((scratch_ / "userdata").string()));
        env.insert("WENDREL_DIALOG_LOG", QString::fromStdString((scratch_ / "boxes.log").string()));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QString::fromStdString(scratch_.path().string()));
        process.start(PROGRAM_FOLDER "/wendrel", arguments);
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

} // namespace
