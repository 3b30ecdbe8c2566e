/*
 * Drives the installation engine through InstallerFixture: each test installs a TestPackage into
 * the product folder and checks the files, the uninstall.ini lines, the calls recorded by the
 * setup library and desktop hosts, the registry values and the desktop entries. Two tests call the
 * folder functions directly without the fixture. Expected paths are built with D() and P() so that
 * they match the engine's separator handling.
 */
#include "installer/finishing_plan.h"
#include "installer/install_folder.h"
#include "installer/installer_fixture.h"
#include "installer/product_integration.h"
#include "platform/desktop_entry.h"
#include "platform/registry.h"

#include <QProcess>

#include <sys/stat.h>

#include <algorithm>

namespace {

using installer::InstallOutcome;
using platform::RegistryHive;
using test_support::read_file;
using test_support::TestPackage;
using test_support::write_file;
namespace fs = std::filesystem;

// Fails the check on any output, warnings included, and returns true only on a normal exit with
// code 0.
bool desktop_file_is_valid(const fs::path& file) {
    QProcess validate;
    validate.start("desktop-file-validate", {QString::fromStdString(file.string())});
    validate.waitForFinished(20000);
    const QByteArray output = validate.readAllStandardOutput() + validate.readAllStandardError();
    EXPECT_TRUE(output.isEmpty()) << file << ": " << output.toStdString();
    return validate.exitStatus() == QProcess::NormalExit && validate.exitCode() == 0;
}

class Installation : public test_support::InstallerFixture {
protected:
    // The product and programs folders with one trailing separator, the form in which recorded
    // paths are built.
    std::string D() const { return product() + "/"; }
    std::string P() const { return programs().string() + "/"; }

    // File kind 2 is taken as the main program, and kind 6 is a control whose info is split at
    // '#'. Each node is {depth, is file, name, content}: depths 0 and 1 are nested folders, and
    // the depth 2 file lands in 文档/子.
    static TestPackage full_package() {
        TestPackage p;
        p.package_title = "产品";
        p.main_shortcut = true;
        p.start_menu_shortcuts = true;
        p.desktop_shortcut = true;
        p.shortcuts = {{"产品组", "产品组", 0},
                       {"产品组\\程序", "main.exe", 1},
                       {"产品组\\ 卸载文件 ", "", 1}};
        p.files = {{.kind = 2, .name = "main.exe", .content = "MZmain"},
                   {.kind = 6, .name = "ctl.ocx", .info = "控件#123", .content = "OCX"},
                   {.name = "copied.txt", .from_current_folder = true}};
        p.nodes = {{0, false, "文档", ""}, {1, false, "子", ""}, {2, true, "读我.txt", "hello"}};
        return p;
    }
};

// Uses the full package with every step enabled.
TEST_F(Installation, VersionFourPackageInstallsFilesShortcutsAndUninstallList) {
    write_file(source() / "copied.txt", "from source");
    write_file(source() / "uninstall.exe", "UNINST");
    const auto result = install(full_package(), product());
    ASSERT_EQ(result.outcome, InstallOutcome::kFinished) << result.failure_message;
    EXPECT_EQ(result.main_program_path, D() + "main.exe");

    // The list's own bytes are read back, so only its presence is compared here; its lines are
    // checked below.
    const std::map<std::string, std::string> expected_files = {
        {"main.exe", "MZmain"},        {"ctl.ocx", "OCX"},
        {"copied.txt", "from source"}, {"文档", "<dir>"},
        {"文档/子", "<dir>"},          {"文档/子/读我.txt", "hello"},
        {"uninstall.exe", "UNINST"},   {"uninstall.ini", read_file(D() + "uninstall.ini")}};
    EXPECT_EQ(tree(product()), expected_files);
    // The generic uninstaller is moved out of the source folder, not copied.
    EXPECT_FALSE(fs::exists(source() / "uninstall.exe"));

    // The control is registered with its whole info string. The "ocx" line below keeps only the
    // part before '#'.
    EXPECT_EQ(setup_->regocx_calls,
              (std::vector<std::pair<std::string, std::string>>{{D() + "ctl.ocx", "控件#123"}}));
    ASSERT_EQ(setup_->reg_calls.size(), 1u);
    EXPECT_EQ(setup_->reg_calls[0],
              (platform::SetupRegistration{"产品", D(), D() + "main.exe", 0, 1, 0}));

    const std::string group = P() + "产品组/";
    for (const auto& [file, target] : {std::pair{"程序.desktop", D() + "main.exe"},
                                       std::pair{"卸载.desktop", D() + "uninstall.exe"},
                                       std::pair{"产品.desktop", D() + "main.exe"}}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(desktop_file_is_valid(group + file));
        // The target is first quoted as an exec argument, then escaped as an entry value, in that
        // order.
        EXPECT_NE(read_file(group + file)
                      .find("Exec=" +
                            platform::escape_entry_value(platform::quote_exec_argument(target))),
                  std::string::npos);
    }
    EXPECT_EQ(desktop_->opened, std::vector<std::string>{P() + "产品组"});

    // Sections come in the order ocx, uninstall, Info, and the group folder is recorded twice.
    // Files follow payload order, then the part B file, the uninstaller and the list itself.
    // Folders come after what they hold, deepest first, with the installation folder last.
    const std::vector<std::string> ini = {
        "[ocx]",
        "2=控件",
        "[uninstall]",
        "1=" + group + "卸载.desktop",
        "2=" + P() + "产品组",
        "3=" + group + "产品.desktop",
        "4=" + group + " 卸载文件 .desktop",
        "5=" + group + "程序.desktop",
        "6=" + P() + "产品组",
        "7=" + D() + "main.exe",
        "8=" + D() + "ctl.ocx",
        "9=" + D() + "copied.txt",
        "10=" + D() + "文档/子/读我.txt",
        "11=" + D() + "uninstall.exe",
        "12=" + D() + "uninstall.ini",
        "13=" + D() + "文档/子",
        "14=" + D() + "文档",
        "15=" + product(),
        "[Info]",
        "title=产品",
        "InstallDir=" + product(),
        "LinkFileName=" + desktop_folder().string() + "/产品.desktop",
    };
    EXPECT_EQ(ini_lines(D() + "uninstall.ini"), ini);
    // This package writes no DisplayName under its uninstall key; the version two test shows where
    // it is written.
    EXPECT_FALSE(platform::registry_has_value(RegistryHive::kLocalMachine,
                                              installer::kUninstallKeyPrefix + std::string("产品"),
                                              "DisplayName"));
}

// An empty package still runs the product steps, which register the product's document types.
TEST_F(Installation, ProductStepsRegisterTheDocumentTypesAsXdgAssociations) {
    const auto result = install(TestPackage{}, product());
    ASSERT_EQ(result.outcome, InstallOutcome::kFinished);

    struct Row {
        const char* key;
        std::string value;
    };
    // Each row is a default value under the classes root: an extension names its type, and each
    // type names its command, icon and description.
    const Row rows[] = {
        {".ovf", "ostrane.createfile"},
        {"ostrane.createfile\\shell\\open\\command", "\"" + D() + "ostrane.exe\" \"%1\""},
        {"ostrane.createfile\\DefaultIcon", D() + "ico/newfile.ico"},
        {"ostrane.createfile", "ostrane files"},
        {".ovp", "ostrane.fprintfile"},
        {"ostrane.fprintfile\\shell\\open\\command", "\"" + D() + "Ostrane_com.exe\" \"%1\""},
        {".ovd", "ostrane.datafile"},
        {"ostrane.datafile", "ostrane Data files"},
        {"ostrane.createfile\\shell\\Ostrane 快捷打印\\command",
         "\"" + D() + "Ostrane.exe\" -Print \"%1\""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::registry_read_text(RegistryHive::kClassesRoot, row.key, ""), row.value)
            << row.key;

    for (const char* entry : {"ostrane.createfile.desktop", "ostrane.fprintfile.desktop",
                              "ostrane.datafile.desktop", "ostrane.createfile-print.desktop"})
        EXPECT_TRUE(desktop_file_is_valid(programs() / entry)) << entry;
    const std::string print_entry = read_file(programs() / "ostrane.createfile-print.desktop");
    EXPECT_NE(print_entry.find("Name=Ostrane 快捷打印\n"), std::string::npos);
    EXPECT_NE(print_entry.find("MimeType=application/x-ostrane-createfile;\n"), std::string::npos);
    EXPECT_NE(read_file(home() / ".config" / "mimeapps.list")
                  .find("application/x-ostrane-createfile=ostrane.createfile.desktop"),
              std::string::npos);

    // Running the real tool over the mime folder proves the written package XML is accepted and
    // yields the globs.
    const fs::path mime = scratch_ / "userdata" / "mime";
    QProcess update;
    update.start("update-mime-database", {QString::fromStdString(mime.string())});
    ASSERT_TRUE(update.waitForFinished(60000));
    ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();
    const std::string globs = read_file(mime / "globs2");
    EXPECT_NE(globs.find("application/x-ostrane-createfile:*.ovf"), std::string::npos) << globs;
    EXPECT_NE(globs.find("application/x-ostrane-datafile:*.ovd"), std::string::npos);

    // Run to their end, once the installation is whole.
    EXPECT_EQ(desktop_->ran,
              (std::vector<std::string>{"update-mime-database " + mime.string(),
                                        "update-desktop-database " + programs().string()}));
    // Nothing is launched without waiting for its end.
    EXPECT_TRUE(desktop_->started.empty());
}

TEST_F(Installation, ProductUninstallerTakesThePlaceOfTheGenericOne) {
    TestPackage p;
    p.uninstall_support = true;
    p.files = {{.name = "OstraneUN.exe", .content = "PRODUCT"}};
    write_file(source() / "uninstall.exe", "GENERIC");
    fs::create_directories(product());
    write_file(D() + "unzqv.exe", "left from before");
    const auto result = install(p, product());
    ASSERT_EQ(result.outcome, InstallOutcome::kFinished);
    EXPECT_EQ(read_file(D() + "uninstall.exe"), "PRODUCT");
    EXPECT_EQ(read_file(D() + "unzqv.exe"), "GENERIC");
    const auto ini = ini_lines(D() + "uninstall.ini");
    EXPECT_NE(std::find(ini.begin(), ini.end(), "1=" + D() + "unzqv.exe"), ini.end());
    EXPECT_EQ(std::count_if(ini.begin(), ini.end(),
                            [](const std::string& l) { return l.find("OstraneUN") != l.npos; }),
              0);
}

// Version two hands the shortcuts to the setup library, writes the uninstall key in the registry,
// and lists that key under "[unreg]".
TEST_F(Installation, VersionTwoLeavesShortcutsToTheSetupLibrary) {
    TestPackage p;
    p.format_version = 2;
    p.start_menu_shortcuts = true;
    p.uninstall_support = true;
    p.files = {{.kind = 2, .name = "a.exe", .content = "A"}};
    write_file(source() / "uninstall.exe", "U");
    const auto result = install(p, product());
    ASSERT_EQ(result.outcome, InstallOutcome::kFinished);
    EXPECT_EQ(setup_->reg_calls, (std::vector<platform::SetupRegistration>{
                                     {"测试产品", D(), D() + "a.exe", 1, 0, 1}}));
    const auto ini = ini_lines(D() + "uninstall.ini");
    const std::string key = installer::kUninstallKeyPrefix + std::string("测试产品");
    EXPECT_EQ(ini, (std::vector<std::string>{
                       "[uninstall]", "1=" + D() + "a.exe", "2=" + D() + "uninstall.exe",
                       "3=" + D() + "uninstall.ini", "4=" + product(), "[unreg]", "1=" + key}));
    // The icon value is the main program followed by ",-0".
    EXPECT_EQ(platform::registry_read_text(RegistryHive::kLocalMachine, key, "DisplayIcon"),
              D() + "a.exe,-0");
    EXPECT_EQ(platform::registry_read_text(RegistryHive::kLocalMachine, key, "DisplayName"),
              "测试产品");
    EXPECT_EQ(platform::registry_read_text(RegistryHive::kLocalMachine, key, "UninstallString"),
              D() + "uninstall.exe");
}

// Three files in part A and two entries in part B, so each part covers half of the range.
TEST_F(Installation, ProgressRunsHalfOverEachPart) {
    TestPackage p;
    p.files = {{.name = "1", .content = "a"},
               {.name = "2", .content = "b"},
               {.name = "3", .content = "c"}};
    p.nodes = {{0, false, "d", ""}, {1, true, "f", "x"}};
    std::vector<int> percents;
    std::vector<std::string> names;
    const auto result = install(p, product(),
                                {[&](int percent, const std::string& path) {
                                     percents.push_back(percent);
                                     names.push_back(path);
                                 },
                                 {}});
    ASSERT_EQ(result.outcome, InstallOutcome::kFinished);
    // Integer steps: 50 × 1/3 = 16, 50 × 2/3 = 33, then 50; part B adds 25 per entry, giving 75
    // and 100.
    EXPECT_EQ(percents, (std::vector<int>{16, 33, 50, 75, 100}));
    EXPECT_EQ(names.back(), D() + "d/f");
}

// Two main programs: the result reports the second. Only the inner folder is missing, so only it
// is made and recorded.
TEST_F(Installation, TheLastMainProgramWinsAndOnlyMissingFoldersAreMade) {
    TestPackage p;
    p.uninstall_support = true;
    p.files = {{.kind = 2, .name = "first.exe", .content = "1"},
               {.kind = 2, .name = "second.exe", .content = "2"}};
    write_file(source() / "uninstall.exe", "U");
    fs::create_directories(home() / "outer");
    const std::string folder = (home() / "outer" / "inner").string();
    const auto result = install(p, folder);
    ASSERT_EQ(result.outcome, InstallOutcome::kFinished);
    EXPECT_EQ(result.main_program_path, folder + "/second.exe");
    const auto ini = ini_lines(folder + "/uninstall.ini");
    EXPECT_EQ(ini[5], "5=" + folder); // the made folder is the last record
    EXPECT_EQ(ini[6], "[unreg]");
}

// A bare relative name goes below the program files folder when asked, otherwise below home. A
// leading backslash, a drive letter or a drive-relative name always maps below home. Backslashes
// become separators.
TEST(InstallFolder, ProposalsMapWindowsFoldersBelowHomeOrProgramFiles) {
    const installer::FolderMapping folders{"/home/u", "/home/u/.local/opt"};
    struct Case {
        const char* directory;
        bool under_program_files;
        const char* expected;
    };
    static const Case cases[] = {
        /* 0*/ {"产品", true, "/home/u/.local/opt/产品"},
        /* 1*/ {"产品", false, "/home/u/产品"},
        /* 2*/ {"\\产品\\子", true, "/home/u/产品/子"},
        /* 3*/ {"d:\\产品", true, "/home/u/产品"},
        /* 4*/ {"c:产品", false, "/home/u/产品"},
        /* 5*/ {"a\\b", true, "/home/u/.local/opt/a/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(installer::propose_install_folder(c.directory, c.under_program_files, folders),
                  c.expected)
            << c.directory;
}

// Surrounding blanks are trimmed and exactly one trailing separator is dropped. A relative name
// resolves against home, while blank text and "/" are refused.
TEST(InstallFolder, TypedFolderLosesOneTrailingSeparatorAndEmptyIsRefused) {
    const fs::path home = "/home/u";
    EXPECT_EQ(installer::install_folder_from_text("  /opt/p/ ", home), "/opt/p");
    EXPECT_EQ(installer::install_folder_from_text("/opt/p//", home), "/opt/p/");
    EXPECT_EQ(installer::install_folder_from_text("p", home), "/home/u/p");
    EXPECT_EQ(installer::install_folder_from_text("   ", home), std::nullopt);
    EXPECT_EQ(installer::install_folder_from_text("/", home), std::nullopt);
}

// The folder is passed with a separator at its end; install_dir comes back as D(), which ends in
// exactly one separator, and the files land in it.
TEST_F(Installation, TwoTrailingSeparatorsKeepOneInTheRecordedPaths) {
    TestPackage p;
    p.files = {{.name = "a", .content = "a"}};
    const auto result = install(p, product() + "/");
    ASSERT_EQ(result.outcome, InstallOutcome::kFinished);
    EXPECT_EQ(result.install_dir, D());
    EXPECT_EQ(read_file(D() + "a"), "a");
}

} // namespace

namespace {

// The font goes into the fonts folder unless a file of the same bytes is there, and the
// cache is refreshed once the installation is whole.
TEST_F(Installation, FontIsCopiedUnlessTheFontsFolderHoldsTheSameBytes) {
    // The font's copy goes to the fonts folder below the user data folder, not into the product
    // folder.
    const fs::path copied = scratch_ / "userdata" / "fonts" / "Ocrb10n.ttf";
    // The recorded runs are cleared first, so each installation must refresh the font cache
    // exactly once, for the fonts folder with a trailing separator.
    const auto install_font = [&](const std::string& bytes) {
        TestPackage p;
        p.files = {{.name = "Ocrb10n.ttf", .content = bytes}};
        desktop_->ran.clear();
        ASSERT_EQ(install(p, product()).outcome, InstallOutcome::kFinished);
        EXPECT_EQ(test_support::read_file(copied), bytes);
        EXPECT_EQ(std::count(desktop_->ran.begin(), desktop_->ran.end(),
                             "fc-cache " + copied.parent_path().string() + "/"),
                  1);
    };
    install_font("FONT");
    const auto first = fs::last_write_time(copied);
    struct stat before {};
    stat(copied.c_str(), &before);
    install_font("FONT");
    struct stat after {};
    stat(copied.c_str(), &after);
    // An unchanged inode and write time show that the second installation left the existing copy
    // in place.
    EXPECT_EQ(after.st_ino, before.st_ino); // the same bytes are not written again
    EXPECT_EQ(fs::last_write_time(copied), first);
    // A copy that is not the package's (cut short by a full disk before) is replaced.
    test_support::write_file(copied, "");
    // The emptied copy differs from the package's bytes, so it is replaced and the cache is
    // refreshed again.
    install_font("NEWER");
}

} // namespace
