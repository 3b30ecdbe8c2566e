/*
 * Builds seed packages with package_writer. A full version-4 package with texts, shortcut flags, a
 * control record and a tree goes to the reader's folder, together with its version 2 and 3 copies
 * and an empty package. Variants aimed at the install folder's existing contents go to the second
 * folder. The program returns 2 on a wrong argument count and 0 otherwise.
 */
#include "installer/package_writer.h"

#include <fstream>
#include <iostream>

// Writes the seed packages of the two fuzz corpora into the folders named on the command
// line: the reader's, then the installation's.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_fuzz_seeds READER_FOLDER INSTALL_FOLDER\n";
        return 2;
    }
    using namespace test_support;
    const std::filesystem::path folder = argv[1];
    const std::filesystem::path install = argv[2];
    TestPackage full;
    full.readme_text = "自述";
    full.licence_text = "协议";
    full.main_shortcut = true;
    full.start_menu_shortcuts = true;
    full.uninstall_support = true;
    // The third shortcut's name has a space at each end and an empty target.
    full.shortcuts = {{"组", "组", 0}, {"组\\程序", "a.exe", 1}, {"组\\ 卸载文件 ", "", 1}};
    // Positional fields are kind, name, info, content and from_current_folder; the control record
    // comes from the current folder and so carries no content.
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

    // The installation target's folder already holds "old.txt", "dir/kept" and a list.
    TestPackage replacing = full;
    // These names match files already in the target folder, so the install has to replace them;
    // "a" is copied from the current folder, and uninstall.ini brings its own ini records.
    replacing.files = {{2, "run.sh", "", "#!/bin/sh\necho run\n", false},
                       {0, "old.txt", "", "new", false},
                       {0, "dir\\kept", "", "new", false},
                       {6, "c.ocx", "ctl#1", "OCX", false},
                       {0, "a", "", "", true},
                       {0, "uninstall.ini", "", "[injected]\r\nx=1\r\n", false}};
    write_package(install / "seed-replacing", replacing);
    TestPackage collision;
    // The file "d" and the folder node "d" share one name.
    collision.files = {{0, "a.txt", "", "a", false}, {0, "d", "", "file", false}};
    collision.nodes = {{0, false, "d", ""}};
    write_package(install / "seed-file-and-folder-of-one-name", collision);
    TestPackage folder_over_file;
    folder_over_file.files = {{0, "b.txt", "", "b", false}};
    // A folder node named old.txt, holding a file x, lands on the existing file old.txt.
    folder_over_file.nodes = {{0, false, "old.txt", ""}, {1, true, "x", "x"}};
    write_package(install / "seed-folder-over-a-file", folder_over_file);
    TestPackage missing_copy;
    missing_copy.files = {{0, "b.txt", "", "b", false}, {0, "missing", "", "", true}};
    write_package(install / "seed-missing-copy", missing_copy);
    // The last byte picks the record at which the user stops.
    std::ofstream(install / "seed-stopped-at-the-third-record", std::ios::binary)
        << package_bytes(replacing) << '\x03';
    return 0;
}
