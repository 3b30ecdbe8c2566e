#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Opening files, addresses and programs with the desktop, without waiting for them, and running
// the desktop's helper tools to their end.

namespace platform {

class DesktopHost {
public:
    virtual ~DesktopHost() = default;
    // Opens a file with the desktop's default program for its type (the help viewer for help).
    virtual bool open_file(const std::filesystem::path& path) = 0;
    virtual bool open_url(const std::string& url) = 0;
    virtual bool start_program(const std::string& program,
                               const std::vector<std::string>& args) = 0;
    // Runs a helper and waits for it to end, at most a bound, after which it is ended; it never
    // outlives this process, so nothing it writes comes after the program's end. True when it
    // ran to its end with exit code 0.
    virtual bool run_program(const std::string& program, const std::vector<std::string>& args) = 0;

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
    std::vector<std::string> ran;     // the same, of the helpers run to their end

    bool open_file(const std::filesystem::path& path) override;
    bool open_url(const std::string& url) override;
    bool start_program(const std::string& program, const std::vector<std::string>& args) override;
    bool run_program(const std::string& program, const std::vector<std::string>& args) override;

    std::vector<std::string> extensions_with_program; // ".chm", ...: has_program_for says yes
    bool has_program_for(const std::filesystem::path& path) override;
};

} // namespace platform
