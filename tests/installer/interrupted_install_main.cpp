#include "installer/installation_engine.h"
#include "installer/package_check.h"
#include "platform/desktop.h"
#include "platform/setup_library.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>

// Installs PACKAGE into FOLDER, halting on the way so that a test can kill it there:
// "copying" halts while the second record is copied (a SIGSTOP; the test then sends SIGKILL),
// "whole" runs to the end, for a test that kills it under the fault shim.

namespace {

namespace fs = std::filesystem;

void halt() {
    std::cout << "halted" << std::endl;
    raise(SIGSTOP);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: interrupted_install PACKAGE FOLDER copying|whole\n";
        return 2;
    }
    const fs::path package = argv[1];
    const std::string folder = argv[2], where = argv[3];
    platform::set_setup_library(std::make_unique<platform::RecordingSetupLibrary>());
    platform::set_desktop_host(std::make_unique<platform::RecordingDesktopHost>());
    const installer::CheckedPackage checked = installer::check_package(package);
    if (checked.problem != installer::PackageProblem::kNone)
        return 3;
    int record = 0;
    const auto stop_requested = [&] {
        if (where == "copying" && ++record == 2)
            halt();
        return false;
    };
    const std::string home = fs::path(folder).parent_path().string() + "/";
    const installer::InstallRequest request{
        checked.header, package, folder, fs::current_path(), home + "menu/", home + "desk/", {}};
    installer::install_package(request, {{}, stop_requested});
    return 0;
}
