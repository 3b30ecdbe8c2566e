#include "installer/folder_tree.h"
#include "installer/installation_lock.h"
#include "installer/package_writer.h"
#include "installer/wendrel_runs.h"
#include "platform/gbk.h"
#include "platform/named_mutex.h"
#include "platform/registry.h"
#include "support/scratch_folder.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using test_support::Environment;
using test_support::Fault;
using test_support::FaultRun;
using test_support::folder_tree;
using test_support::read_file;
using test_support::TestPackage;
using test_support::uninstall_records;
using test_support::WizardRun;
using test_support::write_file;

constexpr char kBadPackage[] = "错误|16|读取或解析数据文件失败!";

// Whole runs of the real wizard in a scratch account, from the package to the finished page.
class WendrelInstallation : public ::testing::Test {
protected:
    WendrelInstallation() {
        fs::create_directories(source());
        fs::create_directories(home());
        current_ = std::make_unique<test_support::CurrentFolder>(source());
    }

    fs::path home() const { return scratch_ / "account"; }
    fs::path source() const { return scratch_ / "source"; }
    fs::path product() const { return home() / "测试产品"; }
    fs::path package() const { return scratch_ / "package.dat"; }

    // Installs through the wizard, the fault counted in `watched` (the whole scratch folder
    // when not given).
    FaultRun install(const TestPackage& p, WizardRun how = {}, fs::path watched = {}) {
        write_package(package(), p);
        const bool home_given =
            std::any_of(how.environment.begin(), how.environment.end(),
                        [](const auto& setting) { return setting.first == "HOME"; });
        if (!home_given)
            how.environment.emplace_back("HOME", home().string());
        const FaultRun run =
            wendrel_.run(package(), watched.empty() ? scratch_.path() : watched, how);
        if (!run.killed && !run.stopped) {
            EXPECT_EQ(run.exit_code, 0);
        }
        return run;
    }

    // The boxes of a start-up that is to refuse the package; the clicks install it when it
    // is taken after all.
    std::vector<std::string> refusal(const fs::path& path, const std::string& clicks = {}) {
        WizardRun how;
        if (!clicks.empty())
            how.clicks = clicks;
        const FaultRun run = wendrel_.run(path, scratch_.path(), how);
        EXPECT_EQ(run.exit_code, 0);
        return wendrel_.take_boxes();
    }

    static std::set<std::string> as_set(const std::vector<std::string>& values) {
        return {values.begin(), values.end()};
    }

    test_support::ScratchFolder scratch_;
    test_support::WendrelRuns wendrel_{scratch_.path()};
    std::unique_ptr<test_support::CurrentFolder> current_;
};

TestPackage with_uninstaller(std::vector<test_support::TestPayloadFile> files) {
    TestPackage p;
    p.uninstall_support = true;
    p.files = std::move(files);
    return p;
}

// The installation's own list is staged under the name of a package file moved in before
// it; killed right then and recovered, the folder is as before, the earlier list included.
TEST_F(WendrelInstallation, APackageFileNamedLikeTheListGoesBackWithTheEarlierList) {
    write_file(source() / "uninstall.exe", "U");
    install(with_uninstaller({{.name = "a.txt", .content = "old"}}));
    const auto before = folder_tree(product());

    const TestPackage next = with_uninstaller(
        {{.name = "a.txt", .content = "new"}, {.name = "uninstall.ini", .content = "包里的"}});
    write_file(source() / "uninstall.exe", "U");
    const FaultRun counted = install(next, {}, product());
    const auto staged = std::find_if(counted.calls.begin(), counted.calls.end(), [](const auto& c) {
        return c.call == "rename" && c.path.filename().string().rfind("uninstall.ini.", 0) == 0;
    });
    ASSERT_NE(staged, counted.calls.end());
    // The list the installation writes, whatever the package's file held.
    EXPECT_EQ(as_set(uninstall_records(product() / "uninstall.ini")),
              as_set({(product() / "a.txt").string(), (product() / "uninstall.ini").string(),
                      (product() / "uninstall.exe").string()}));

    test_support::make_tree(product(), before);
    write_file(source() / "uninstall.exe", "U");
    EXPECT_TRUE(install(next, {.fault = Fault::kKill, .at = staged->point + 1}, product()).killed);
    install(test_support::failing_at_first_record());
    EXPECT_EQ(wendrel_.take_boxes(), test_support::first_record_failure(product()));
    EXPECT_EQ(folder_tree(product()), before);
}

// No path makes the start-up throw: each gets one of its two boxes and the program ends
// normally.
TEST_F(WendrelInstallation, PathsThatCannotBeLookedAtGetABoxInsteadOfAnAbort) {
    fs::create_symlink("loop", scratch_ / "loop");
    const std::string long_name(300, 'n');
    struct Row {
        const char* note;
        fs::path path;
    };
    const Row rows[] = {
        /* 0*/ {"a loop of links", scratch_ / "loop"},
        /* 1*/ {"a path through the loop", scratch_ / "loop" / "package.dat"},
        /* 2*/ {"a name over 255 bytes", scratch_ / (long_name + ".dat")},
        /* 3*/ {"a path over 4096 bytes", scratch_ / std::string(5000, 'p')},
    };
    const std::set<std::string> allowed = {"错误|16|数据文件名不存在!",
                                           "错误|16|打开数据文件失败!"};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE("row " + std::to_string(i) + ": " + rows[i].note);
        const std::vector<std::string> boxes = refusal(rows[i].path);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(allowed.count(boxes[0]), 1u) << boxes[0];
    }
    // A folder of such a name, proposed by the package, fails as a folder does.
    TestPackage long_folder;
    long_folder.default_directory = long_name;
    install(long_folder);
    EXPECT_EQ(
        wendrel_.take_boxes(),
        std::vector<std::string>{"错误|16|创建文件“" + (home() / long_name).string() + "”失败!"});
}

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A copy from the current folder is readable by no one its source keeps out, and only a
// regular file reached without a link is copied.
TEST_F(WendrelInstallation, ACopyFromTheCurrentFolderGetsNoWiderAccessAndFollowsNoLink) {
    write_file(source() / "secret.txt", "secret");
    chmod((source() / "secret.txt").c_str(), 0600);
    write_file(source() / "run.sh", "#!/bin/sh\n");
    chmod((source() / "run.sh").c_str(), 0640);
    TestPackage p;
    p.files = {{.name = "secret.txt", .from_current_folder = true},
               {.name = "run.sh", .from_current_folder = true}};
    install(p);
    EXPECT_TRUE(wendrel_.take_boxes().empty());
    EXPECT_EQ(read_file(product() / "secret.txt"), "secret");
    EXPECT_EQ(mode_of(product() / "secret.txt"), 0600u);
    EXPECT_EQ(mode_of(product() / "run.sh"), 0750u);

    fs::create_directories(scratch_ / "elsewhere");
    write_file(scratch_ / "elsewhere" / "shadow", "not for the package");
    fs::create_symlink(scratch_ / "elsewhere" / "shadow", source() / "linked.txt");
    fs::create_directory_symlink(scratch_ / "elsewhere", source() / "linked");
    fs::create_directory(source() / "pipe");
    ASSERT_EQ(mkfifo((source() / "pipe" / "fifo").c_str(), 0600), 0);
    const auto before = folder_tree(product());
    for (const char* name : {"linked.txt", "linked/shadow", "pipe/fifo"}) {
        SCOPED_TRACE(name);
        p.files = {{.name = name, .from_current_folder = true}};
        install(p);
        EXPECT_EQ(
            wendrel_.take_boxes(),
            std::vector<std::string>{"错误|16|复制文件“" + (product() / name).string() + "”失败!"});
        EXPECT_EQ(folder_tree(product()), before);
    }
}

// Installed from the installation folder itself, the uninstaller stays, and what names it
// names a file.
TEST_F(WendrelInstallation, WithTheInstallationFolderAsCurrentFolderTheUninstallerStays) {
    write_file(source() / "uninstall.exe", "卸载程序");
    const TestPackage p =
        with_uninstaller({{.kind = 2, .name = "main.sh", .content = "#!/bin/sh\n"}});
    install(p);
    ASSERT_EQ(read_file(product() / "uninstall.exe"), "卸载程序");

    test_support::CurrentFolder inside(product());
    install(p);
    EXPECT_TRUE(wendrel_.take_boxes().empty());
    EXPECT_EQ(read_file(product() / "uninstall.exe"), "卸载程序");
    const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\测试产品";
    EXPECT_EQ(
        platform::registry_read_text(platform::RegistryHive::kLocalMachine, key, "UninstallString"),
        (product() / "uninstall.exe").string());
    const std::string entry = read_file(fs::path(std::getenv("XDG_DATA_HOME")) / "applications" /
                                        "测试产品" / "卸载.desktop");
    EXPECT_NE(entry.find("Exec=" + (product() / "uninstall.exe").string() + "\n"),
              std::string::npos)
        << entry;
}

// The records name what the installation made and nothing of the user's own.
TEST_F(WendrelInstallation, RecordsNameTheFoldersOfFileNamesButNoBaseFolderOfTheAccount) {
    // A fresh account: no ~/.local yet, the data folder where it goes by default.
    const fs::path fresh = scratch_ / "fresh";
    fs::create_directories(fresh);
    TestPackage p;
    p.under_program_files = true;
    p.files = {{.name = "bin\\sub\\tool", .content = "t"}, {.name = "a.txt", .content = "a"}};
    p.nodes = {{0, false, "lib", ""}, {1, true, "x", "x"}};
    install(p, {.environment = {{"HOME", fresh.string()}, {"XDG_DATA_HOME", ""}}});
    EXPECT_TRUE(wendrel_.take_boxes().empty());
    const fs::path d = fresh / ".local" / "opt" / "测试产品";
    ASSERT_TRUE(fs::exists(d / "bin" / "sub" / "tool"));
    const auto path = [&d](const char* relative) { return (d / relative).string(); };
    EXPECT_EQ(uninstall_records(d / "uninstall.ini"),
              (std::vector<std::string>{path("bin/sub/tool"), path("a.txt"), path("lib/x"),
                                        path("uninstall.exe"), path("uninstall.ini"),
                                        path("bin/sub"), path("bin"), path("lib"), d.string()}));
}

// A folder whose name the GBK list cannot hold is refused on the ready page, before anything
// is written.
TEST_F(WendrelInstallation, AFolderTheRecordsCannotNameIsRefusedOnTheReadyPage) {
    const fs::path home = scratch_ / "jörg";
    fs::create_directories(home);
    ASSERT_FALSE(platform::gbk_holds(home.string()));
    const std::string refusal =
        "错误|16|路径“" + (home / "测试产品").string() + "”中有不能写入卸载记录的字符!";
    const FaultRun run =
        install(TestPackage{}, {.clicks = "下一步按钮,下一步按钮,下一步按钮",
                                .environment = {{"HOME", home.string()}},
                                .until = [&] {
                                    return wendrel_.box_shown(refusal) ||
                                           fs::exists(home / "测试产品" / "uninstall.ini");
                                }});
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(wendrel_.take_boxes(), std::vector<std::string>{refusal});
    EXPECT_TRUE(fs::is_empty(home));
}

// A package file name of bytes that GBK cannot hold is refused like such a folder: two such
// names would become one file, and the records would name neither.
TEST_F(WendrelInstallation, AFileNameTheRecordsCannotHoldIsRefusedOnTheReadyPage) {
    std::string bytes =
        test_support::package_header_bytes(TestPackage{}) + test_support::int_item(2);
    for (const char* name : {"bad\xFF\xFE.txt", "bad\xFE\xFF.txt"})
        bytes += test_support::int_item(0) + test_support::bytes_item(name) +
                 test_support::bytes_item("") + test_support::bytes_item(name);
    write_file(package(), bytes + test_support::int_item(0));
    const std::string refusal =
        "错误|16|路径“" + product().string() + "/bad\uFFFD\uFFFD.txt”中有不能写入卸载记录的字符!";
    const FaultRun run = wendrel_.run(package(), scratch_.path(),
                                      {.clicks = "下一步按钮,下一步按钮,下一步按钮",
                                       .environment = {{"HOME", home().string()}},
                                       .until = [&] {
                                           return wendrel_.box_shown(refusal) ||
                                                  fs::exists(product() / "uninstall.ini");
                                       }});
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(wendrel_.take_boxes(), std::vector<std::string>{refusal});
    EXPECT_TRUE(fs::is_empty(home()));
}

// A second wizard while one runs is told so and ends, changing nothing: two installations of
// one folder at once would mix their files and records.
TEST_F(WendrelInstallation, ASecondInstallationWhileOneRunsChangesNothing) {
    write_file(source() / "uninstall.exe", "U");
    const TestPackage p = with_uninstaller({{.name = "a.txt", .content = "a"}});
    write_package(package(), p);
    const fs::path second_package = scratch_ / "second.dat";
    write_package(second_package, p);
    test_support::WendrelRuns second(scratch_ / "second");
    const auto account = [&] {
        return test_support::account_tree(scratch_.path(), {"account", "userdata", "source"});
    };
    std::vector<std::string> second_boxes;
    bool unchanged = false;
    // The first one waits on its welcome page, holding the installation.
    const FaultRun first =
        wendrel_.run(package(), scratch_.path(),
                     {.clicks = "", .environment = {{"HOME", home().string()}}, .until = [&] {
                          if (!platform::NamedMutex::is_held_elsewhere("wendrel-installation"))
                              return false;
                          const auto before = account();
                          EXPECT_EQ(second
                                        .run(second_package, scratch_.path(),
                                             {.environment = {{"HOME", home().string()}}})
                                        .exit_code,
                                    0);
                          second_boxes = second.take_boxes();
                          unchanged = account() == before;
                          return true;
                      }});
    EXPECT_TRUE(first.stopped);
    EXPECT_EQ(second_boxes, std::vector<std::string>{std::string("错误|16|") +
                                                     installer::kAnotherInstallationRuns});
    EXPECT_TRUE(unchanged);
    EXPECT_TRUE(fs::exists(second_package));
    // With the first one gone, the next one installs.
    install(p);
    EXPECT_TRUE(wendrel_.take_boxes().empty());
    EXPECT_EQ(read_file(product() / "a.txt"), "a");
}

// Whether the process runs (a zombie has ended).
bool runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    std::getline(stat, all);
    const auto close = all.rfind(')');
    return close != std::string::npos && all.size() > close + 2 && all[close + 2] != 'Z';
}

// The desktop's helpers that an installation starts end before the wizard does, and end with it
// when it is killed: nothing of the installation writes into the account once it has ended. A
// stand-in for the MIME database tool notes its process and sleeps.
TEST_F(WendrelInstallation, TheDesktopHelpersNeverOutliveTheWizard) {
    const fs::path tools = scratch_ / "tools";
    const fs::path noted = scratch_ / "helper.pid";
    fs::create_directories(tools);
    write_file(tools / "update-mime-database",
               "#!/bin/sh\necho $$ > '" + noted.string() + "'\nexec sleep \"$HELPER_SECONDS\"\n");
    fs::permissions(tools / "update-mime-database", fs::perms::owner_all);
    const auto environment = [&](const char* seconds) {
        return test_support::Environment{{"HOME", home().string()},
                                         {"PATH", tools.string() + ":" + std::getenv("PATH")},
                                         {"HELPER_SECONDS", seconds}};
    };
    const auto helper = [&] { return static_cast<pid_t>(std::stol(read_file(noted))); };

    install(TestPackage{}, {.environment = environment("1")});
    EXPECT_TRUE(wendrel_.take_boxes().empty());
    ASSERT_TRUE(fs::exists(noted));
    EXPECT_FALSE(runs(helper()));

    fs::remove(noted);
    write_package(package(), TestPackage{});
    const FaultRun killed = wendrel_.run(
        package(), scratch_.path(),
        {.environment = environment("60"), .until = [&] { return !read_file(noted).empty(); }});
    ASSERT_TRUE(killed.stopped);
    const pid_t pid = helper();
    for (int i = 0; i < 2000 && runs(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(runs(pid));
    if (runs(pid))
        ::kill(pid, SIGKILL);
}

// "." names the folder it stands in: as a program group it would make the records name the
// whole menu folder.
TEST_F(WendrelInstallation, AProgramGroupOfADotIsRefused) {
    TestPackage p;
    p.start_menu_shortcuts = true;
    p.uninstall_support = true;
    p.shortcuts = {{".", ".", 0}, {".\\程序", "main.sh", 1}};
    p.files = {{.kind = 2, .name = "main.sh", .content = "#!/bin/sh\n"}};
    write_package(package(), p);
    EXPECT_EQ(refusal(package()), std::vector<std::string>{kBadPackage});
    EXPECT_TRUE(fs::exists(package()));
}

// What a desktop tool answers in the scratch account, without the system's own entries.
std::string output_of(const QString& program, const QStringList& arguments,
                      const fs::path& no_system_data) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_DIRS", QString::fromStdString(no_system_data.string()));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    return process.readAllStandardOutput().trimmed().toStdString();
}

// The fixed product steps find the package's files whatever the case of their names, and the
// desktop's tools find the programs of the generated entries.
TEST_F(WendrelInstallation, ProductStepsFindTheirFilesWhateverTheCaseOfTheNames) {
    write_file(source() / "uninstall.exe", "generic");
    TestPackage p = with_uninstaller({{.name = "Ostrane.exe", .content = "#!/bin/sh\n"},
                                      {.name = "ICO\\NewFile.ico", .content = "icon"},
                                      {.name = "ostraneun.exe", .content = "product's own"}});
    install(p);
    EXPECT_TRUE(wendrel_.take_boxes().empty());
    const fs::path applications = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
    const std::string program = (product() / "Ostrane.exe").string();
    const std::string type_entry = read_file(applications / "ostrane.createfile.desktop");
    EXPECT_NE(type_entry.find("Exec=" + program + " %f\n"), std::string::npos) << type_entry;
    EXPECT_NE(type_entry.find("Icon=" + (product() / "ICO" / "NewFile.ico").string() + "\n"),
              std::string::npos)
        << type_entry;
    const std::string print_entry = read_file(applications / "ostrane.createfile-print.desktop");
    EXPECT_NE(print_entry.find("Exec=" + program + " -Print %f\n"), std::string::npos)
        << print_entry;

    // The product's uninstaller took the generic one's place, and the list names the file
    // the generic one became.
    EXPECT_EQ(read_file(product() / "uninstall.exe"), "product's own");
    EXPECT_EQ(read_file(product() / "unzqv.exe"), "generic");
    const std::vector<std::string> records = uninstall_records(product() / "uninstall.ini");
    EXPECT_EQ(std::count(records.begin(), records.end(), (product() / "unzqv.exe").string()), 1);
    EXPECT_EQ(std::count(records.begin(), records.end(), (product() / "ostraneun.exe").string()),
              0);

    const QString type = "application/x-ostrane-createfile";
    const fs::path no_system_data = scratch_ / "no-system-data";
    EXPECT_EQ(output_of("xdg-mime", {"query", "default", type}, no_system_data),
              "ostrane.createfile.desktop");
    EXPECT_NE(output_of("gio", {"mime", type}, no_system_data).find("ostrane.createfile.desktop"),
              std::string::npos);
}

// A readme or licence up to 1 MiB is shown; a longer one refuses the package before it is
// read.
TEST_F(WendrelInstallation, PageTextsOverTheLimitAreRefused) {
    constexpr std::size_t kLimit = 1 << 20;
    TestPackage p;
    const std::string line = std::string(78, 'r') + "\r\n";
    for (std::size_t left = kLimit; left > 0; left -= std::min(left, line.size()))
        p.readme_text += line.substr(0, std::min(left, line.size()));
    ASSERT_EQ(p.readme_text.size(), kLimit);
    install(p, {.clicks = "下一步按钮,下一步按钮,下一步按钮,下一步按钮,取消按钮"});
    EXPECT_TRUE(wendrel_.take_boxes().empty());
    EXPECT_TRUE(fs::exists(product() / "uninstall.ini"));
    struct Row {
        std::string TestPackage::*text;
        const char* clicks_if_taken;
    };
    const Row rows[] = {
        /* 0*/ {&TestPackage::readme_text, "下一步按钮,下一步按钮,下一步按钮,下一步按钮,取消按钮"},
        /* 1*/
        {&TestPackage::licence_text,
         "下一步按钮,接受单选框,下一步按钮,下一步按钮,下一步按钮,取消按钮"},
    };
    for (const Row& row : rows) {
        TestPackage over;
        over.*row.text = std::string(kLimit + 1, 'x');
        write_package(package(), over);
        EXPECT_EQ(refusal(package(), row.clicks_if_taken), std::vector<std::string>{kBadPackage});
    }
}

} // namespace
