/*
 * Loads the setup library by file name through make_loaded_setup_library, with a fatal handler
 * that throws Fatal so a test can catch the message instead of the process ending. The tests check
 * that reg writes menu and desktop entries under the scratch folder's userdata and uninstall
 * values in the registry layer. They also check that regocx records only controls whose file can
 * be found, and that a missing library or export gives a message naming both.
 */
#include "platform/registry.h"
#include "platform/setup_library.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using platform::RegistryHive;
using test_support::read_file;
namespace fs = std::filesystem;

struct Fatal {
    std::string message;
};

std::unique_ptr<platform::SetupLibrary> load(const std::string& name) {
    return platform::make_loaded_setup_library(
        name, [](const std::string& message) { throw Fatal{message}; });
}

// The real library, found by name beside the programs through the run path.
TEST(RealSetupLibrary, RegMakesTheGroupDesktopShortcutAndRegistration) {
    test_support::ScratchFolder scratch;
    const std::string dir = (scratch / "userdata" / "home" / "产品").string() + "/";
    auto library = load("libsetup.so");
    // The product folder ends with a slash, so the expected paths below are built by plain
    // concatenation.
    library->reg({"产品", dir, dir + "main.exe", 1, 1, 1});

    const fs::path group = scratch / "userdata" / "applications" / "产品";
    EXPECT_NE(read_file(group / "产品.desktop").find("Exec=" + dir + "main.exe\n"),
              std::string::npos);
    EXPECT_NE(read_file(group / "卸载.desktop").find(dir + "uninstall.exe"), std::string::npos);
    const fs::path desktop = scratch / "userdata" / "home" / "Desktop" / "产品.desktop";
    struct stat info {};
    ASSERT_EQ(stat(desktop.c_str(), &info), 0);
    // Only the owner's execute bit is checked on the desktop entry.
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\产品";
    EXPECT_EQ(platform::registry_read_text(RegistryHive::kLocalMachine, key, "UninstallString"),
              dir + "uninstall.exe");
    EXPECT_EQ(platform::registry_read_text(RegistryHive::kLocalMachine, key, "DisplayName"),
              "产品");
}

TEST(RealSetupLibrary, RegocxRecordsExistingControlsOnly) {
    test_support::ScratchFolder scratch;
    test_support::write_file(scratch / "c.ocx", "OCX");
    auto library = load("libsetup.so");
    // A nonzero return means the control was recorded; a file that does not exist gives 0.
    EXPECT_NE(library->regocx((scratch / "c.ocx").string(), "控件#1"), 0);
    EXPECT_EQ(library->regocx((scratch / "none.ocx").string(), "x"), 0);
    // Paths that cannot be looked at are no controls either.
    fs::create_symlink("loop", scratch / "loop");
    EXPECT_EQ(library->regocx((scratch / "loop" / "c.ocx").string(), "x"), 0);
    // A 300-character name is longer than the 255-byte file name limit on common Linux file
    // systems.
    EXPECT_EQ(library->regocx((scratch / (std::string(300, 'n') + ".ocx")).string(), "x"), 0);
    EXPECT_EQ(platform::registry_read_text(RegistryHive::kLocalMachine,
                                           "SOFTWARE\\Wendrel\\Controls",
                                           (scratch / "c.ocx").string()),
              "控件#1");
}

TEST(RealSetupLibrary, MissingLibraryOrExportIsFatalNamingBoth) {
    try {
        // The first case names a library that lacks the reg export, and the second names a library
        // that cannot be found; both produce the same form of message naming the library and the
        // export.
        load("libz.so.1")->reg({});
        FAIL() << "no fatal end";
    } catch (const Fatal& fatal) {
        EXPECT_EQ(fatal.message, "无法从“libz.so.1”中找到“reg”!");
    }
    try {
        load("libsetup-missing.so")->regocx("a", "b");
        FAIL() << "no fatal end";
    } catch (const Fatal& fatal) {
        EXPECT_EQ(fatal.message, "无法从“libsetup-missing.so”中找到“regocx”!");
    }
}

} // namespace
