/*
 * Checks plan_finishing_actions, which turns a package header and install paths into an ordered
 * list of actions, and installs_uninstaller. The first test compares one whole plan entry by
 * entry. The second looks only at the library call that leads each plan, and at how its start-menu
 * flag follows the format version, the start-menu and main-shortcut flags and the presence of
 * entries.
 */
#include "installer/finishing_plan.h"

#include <gtest/gtest.h>

namespace {

using namespace installer;

// Uninstall support with a folder as first entry: the group's uninstall shortcut, the "Info"
// section, the entries from last to first, then files, folders and the registration.
TEST(FinishingPlan, ProgramGroupWithUninstallSupportInItsExactOrder) {
    PackageHeader h;
    h.format_version = 4;
    h.package_title = "T";
    h.main_shortcut = true;
    h.start_menu_shortcuts = true;
    h.uninstall_support = true;
    // The first entry, with flag 0, becomes the group folder /p/G. The second, with flag 1,
    // becomes the shortcut /p/G/a.desktop to /d/a.exe, its backslash turned into a folder step.
    h.shortcuts = {{"G", "G", 0}, {"G\\a", "a.exe", 1}};
    // The last three lists come back in the uninstall list after the uninstaller's own files:
    // /d/a.exe as 6, /d/sub as 9 and /d as 10.
    const FinishingInput input{h,          "/d/",        "/p/",      "/desk/",
                               "/d/a.exe", {"/d/a.exe"}, {"/d/sub"}, {"/d"}};
    const std::string key = std::string(kUninstallKeyPrefix) + "T";
    // The uninstall numbers run on from 1 to 10 across shortcuts, folders and files, with one
    // "unreg" entry naming the registration key.
    const std::vector<FinishingAction> expected = {
        CallReg{{"T", "/d/", "/d/a.exe", 0, 0, 0}},
        MakeFolder{"/p/G"},
        MakeShortcut{"/p/G/a.desktop", "/d/a.exe"},
        MakeShortcut{"/p/G/T.desktop", "/d/a.exe"},
        WriteIniValue{"uninstall", "1", "/p/G/T.desktop"},
        MakeShortcut{"/p/G/卸载.desktop", "/d/uninstall.exe"},
        WriteIniValue{"Info", "title", "T"},
        WriteIniValue{"Info", "InstallDir", "/d"},
        WriteIniValue{"uninstall", "2", "/p/G/a.desktop"},
        WriteIniValue{"uninstall", "3", "/p/G"},
        WriteIniValue{"uninstall", "4", "/p/G/卸载.desktop"},
        WriteIniValue{"uninstall", "5", "/p/G"},
        OpenFolder{"/p/G"},
        WriteIniValue{"uninstall", "6", "/d/a.exe"},
        WriteIniValue{"uninstall", "7", "/d/uninstall.exe"},
        WriteIniValue{"uninstall", "8", "/d/uninstall.ini"},
        WriteIniValue{"uninstall", "9", "/d/sub"},
        WriteIniValue{"uninstall", "10", "/d"},
        WriteIniValue{"unreg", "1", key},
        WriteMachineValue{key, "DisplayIcon", "/d/a.exe,-0"},
        WriteMachineValue{key, "DisplayName", "T"},
        WriteMachineValue{key, "UninstallString", "/d/uninstall.exe"},
    };
    EXPECT_EQ(plan_finishing_actions(input), expected);
    EXPECT_TRUE(installs_uninstaller(h));
}

TEST(FinishingPlan, LibraryCallsByVersionAndFlags) {
    struct Case {
        int version;
        bool start_menu, main_shortcut, with_entries;
        int reg_start_menu;
    };
    // The last field is the start-menu value expected in the registration. The desktop value is 1
    // in every case, since desktop_shortcut is set.
    static const Case cases[] = {
        /* 0*/ {2, true, false, true, 1},  // below 3: entries are not read
        /* 1*/ {3, true, false, false, 0}, // no entries: start menu only with main_shortcut
        /* 2*/ {4, true, true, false, 1},
        /* 3*/ {4, false, true, true, 0}, // entries but no start menu
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        PackageHeader h;
        h.format_version = c.version;
        h.start_menu_shortcuts = c.start_menu;
        h.main_shortcut = c.main_shortcut;
        h.desktop_shortcut = true;
        if (c.with_entries)
            h.shortcuts = {{"G", "G", 0}};
        // An empty main executable and empty lists are enough, because only the leading action is
        // checked.
        const auto actions = plan_finishing_actions({h, "/d/", "/p/", "/k/", "", {}, {}, {}});
        ASSERT_FALSE(actions.empty());
        const auto* reg = std::get_if<CallReg>(&actions.front());
        ASSERT_NE(reg, nullptr);
        EXPECT_EQ(reg->registration.start_menu, c.reg_start_menu);
        EXPECT_EQ(reg->registration.desktop, 1);
        // uninstall_support is never set here, so no case installs the uninstaller.
        EXPECT_FALSE(installs_uninstaller(h));
    }
}

} // namespace
