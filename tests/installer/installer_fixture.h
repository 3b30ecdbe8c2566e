/*
 * Test fixture that swaps the process-wide setup library and desktop host for recording doubles in
 * its constructor and restores the previous ones in its destructor, so tests can inspect setup_
 * and desktop_ after an install. It creates the source, applications and Desktop folders under a
 * scratch folder. install writes a TestPackage to package.dat there, checks it, and passes the
 * checked header together with these folders to install_package. The raw double pointers are valid
 * only while the doubles stay installed, which is the fixture's lifetime.
 */
#pragma once

#include "installer/folder_tree.h"
#include "installer/installation_engine.h"
#include "installer/package_check.h"
#include "installer/package_writer.h"
#include "platform/desktop.h"
#include "platform/gbk.h"
#include "platform/setup_library.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace test_support {

// A scratch home with the setup library and the desktop replaced by recording doubles, a
// "current folder" for the files a package copies, and the installed product's folder.
class InstallerFixture : public ::testing::Test {
protected:
    InstallerFixture() {
        auto library = std::make_unique<platform::RecordingSetupLibrary>();
        // The raw pointer is taken before ownership moves into the platform; set_setup_library
        // hands back the previous library, which the destructor reinstates.
        setup_ = library.get();
        previous_library_ = platform::set_setup_library(std::move(library));
        auto desktop = std::make_unique<platform::RecordingDesktopHost>();
        desktop_ = desktop.get();
        previous_desktop_ = platform::set_desktop_host(std::move(desktop));
        // Only the source, menu and desktop folders are made here; product() is not created.
        std::filesystem::create_directories(source());
        std::filesystem::create_directories(programs());
        std::filesystem::create_directories(desktop_folder());
    }
    ~InstallerFixture() override {
        platform::set_setup_library(std::move(previous_library_));
        platform::set_desktop_host(std::move(previous_desktop_));
    }

    std::filesystem::path source() const { return scratch_ / "source"; }
    std::filesystem::path home() const { return scratch_ / "userdata" / "home"; }
    std::filesystem::path programs() const { return scratch_ / "userdata" / "applications"; }
    std::filesystem::path desktop_folder() const { return home() / "Desktop"; }
    std::string product() const { return (home() / "产品").string(); }

    installer::InstallResult install(const TestPackage& package, const std::string& folder,
                                     const installer::InstallCallbacks& callbacks = {}) {
        write_package(scratch_ / "package.dat", package);
        // checked_ is kept as a member so a test can read the header afterwards; a problem other
        // than kNone is reported, but the install still goes ahead.
        checked_ = installer::check_package(scratch_ / "package.dat");
        EXPECT_EQ(checked_.problem, installer::PackageProblem::kNone);
        const installer::InstallRequest request{
            checked_.header, scratch_ / "package.dat",  folder,
            source(),        programs().string() + "/", desktop_folder().string() + "/"};
        return installer::install_package(request, callbacks);
    }

    // "key=value" lines of a GBK ini file, as UTF-8, sections as "[name]".
    static std::vector<std::string> ini_lines(const std::filesystem::path& file) {
        std::vector<std::string> lines;
        const std::string text = platform::gbk_to_utf8(read_file(file));
        std::size_t start = 0;
        while (start < text.size()) {
            // Splits on CRLF only, so a lone LF stays inside a line; when no CRLF is left, npos
            // minus start exceeds the rest, so substr takes the remainder. A text ending in CRLF
            // yields no trailing empty line, because the loop stops at start == size, and an empty
            // file yields no lines.
            const std::size_t end = text.find("\r\n", start);
            lines.push_back(text.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        return lines;
    }

    // Every file below a folder with its bytes, by relative path.
    static std::map<std::string, std::string> tree(const std::filesystem::path& folder) {
        return folder_tree(folder);
    }

    ScratchFolder scratch_;
    platform::RecordingSetupLibrary* setup_ = nullptr;
    platform::RecordingDesktopHost* desktop_ = nullptr;
    installer::CheckedPackage checked_;

private:
    std::unique_ptr<platform::SetupLibrary> previous_library_;
    std::unique_ptr<platform::DesktopHost> previous_desktop_;
};

} // namespace test_support
