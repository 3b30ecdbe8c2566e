#include "installer/installation_engine.h"
#include "installer/package_check.h"
#include "platform/desktop.h"
#include "platform/setup_library.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

// Installs PACKAGE into FOLDER and halts on the way, so that a test can kill it there:
// "copying" halts while the second record is copied, "moving" once the move has brought in
// its first files. The halt is a SIGSTOP; the test then sends SIGKILL.

namespace {

namespace fs = std::filesystem;

std::size_t moved_files(const fs::path& folder) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        if (entry.path().filename().string().rfind(".wendrel-", 0) != 0)
            continue;
        std::ifstream journal(entry.path() / "journal");
        std::size_t files = 0;
        for (std::string line; std::getline(journal, line);)
            files += line.rfind("F ", 0) == 0 || line.rfind("R ", 0) == 0;
        return files;
    }
    return 0;
}

void halt() {
    std::cout << "halted" << std::endl;
    raise(SIGSTOP);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: interrupted_install PACKAGE FOLDER copying|moving\n";
        return 2;
    }
    const fs::path package = argv[1];
    const std::string folder = argv[2], where = argv[3];
    platform::set_setup_library(std::make_unique<platform::RecordingSetupLibrary>());
    platform::set_desktop_host(std::make_unique<platform::RecordingDesktopHost>());
    const installer::CheckedPackage checked = installer::check_package(package);
    if (checked.problem != installer::PackageProblem::kNone)
        return 3;
    if (where == "moving")
        std::thread([folder] {
            while (moved_files(folder) < 20)
                std::this_thread::yield();
            halt();
        }).detach();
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
