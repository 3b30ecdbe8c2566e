#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Opening files, addresses and programs with the desktop, without waiting for them.

namespace platform {

class DesktopHost {
public:
    virtual ~DesktopHost() = default;
    // Opens a file with the desktop's default program for its type (the help viewer for help).
    virtual bool open_file(const std::filesystem::path& path) = 0;
    virtual bool open_url(const std::string& url) = 0;
    virtual bool start_program(const std::string& program,
                               const std::vector<std::string>& args) = 0;

    // True when the desktop names a default program for the file's type.
    virtual bool has_program_for(const std::filesystem::path& path) = 0;
};

DesktopHost& desktop();
std::unique_ptr<DesktopHost> set_desktop_host(std::unique_ptr<DesktopHost> host);

// Records the requests instead of starting anything; for tests.
class RecordingDesktopHost : public DesktopHost {
public:
    std::vector<std::string> opened;  // file paths and addresses, in order
    std::vector<std::string> started; // program followed by its arguments, space-joined

    bool open_file(const std::filesystem::path& path) override;
    bool open_url(const std::string& url) override;
    bool start_program(const std::string& program, const std::vector<std::string>& args) override;

    std::vector<std::string> extensions_with_program; // ".chm", ...: has_program_for says yes
    bool has_program_for(const std::filesystem::path& path) override;
};

} // namespace platform
