#include "installer/package_writer.h"

#include <iostream>

// Writes the seed packages of the fuzz corpus into the folder named on the command line.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds FOLDER\n";
        return 2;
    }
    using namespace test_support;
    const std::filesystem::path folder = argv[1];
    TestPackage full;
    full.readme_text = "自述";
    full.licence_text = "协议";
    full.main_shortcut = true;
    full.start_menu_shortcuts = true;
    full.uninstall_support = true;
    full.shortcuts = {{"组", "组", 0}, {"组\\程序", "a.exe", 1}, {"组\\ 卸载文件 ", "", 1}};
    full.files = {{2, "a.exe", "", "MZ", false}, {6, "c.ocx", "ctl#1", "", true}};
    full.nodes = {{0, false, "d", ""}, {1, true, "f.txt", "text"}};
    write_package(folder / "seed-full-v4", full);
    TestPackage v2 = full;
    v2.format_version = 2;
    write_package(folder / "seed-v2", v2);
    TestPackage v3 = full;
    v3.format_version = 3;
    write_package(folder / "seed-v3", v3);
    write_package(folder / "seed-empty", TestPackage{});
    return 0;
}
