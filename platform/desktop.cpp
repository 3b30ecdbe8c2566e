/*
 * Puts the desktop requests through Qt and the freedesktop tools. Files and addresses go to
 * QDesktopServices and programs are started detached. Helpers run under time bounds, and xdg-mime
 * is asked for default programs. desktop() hands out the one process-wide host; set_desktop_host
 * swaps in another, such as RecordingDesktopHost, which only logs the requests.
 */
#include "platform/desktop.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

#include <algorithm>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {
namespace {

class QtDesktopHost : public DesktopHost {
public:
    bool open_file(const std::filesystem::path& path) override {
        return QDesktopServices::openUrl(
            QUrl::fromLocalFile(QString::fromStdString(path.string())));
    }
    bool open_url(const std::string& url) override {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    }
    bool start_program(const std::string& program, const std::vector<std::string>& args) override {
        return QProcess::startDetached(QString::fromStdString(program), arguments_of(args));
    }
    bool run_program(const std::string& program, const std::vector<std::string>& args) override {
        QProcess helper;
        // Standard input is the null device, so a helper that reads input gets end of file at
        // once.
        helper.setStandardInputFile(QProcess::nullDevice());
        const pid_t parent = getpid();
        // Runs in the child between fork and exec.
        helper.setChildProcessModifier([parent] {
            // Ended with this process, should it end first.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // If this process ended before prctl took effect, the child has already been given
            // another parent, so it leaves at once.
            if (getppid() != parent)
                _exit(1);
        });
        helper.setStandardOutputFile(QProcess::nullDevice());
        helper.setStandardErrorFile(QProcess::nullDevice());
        helper.start(QString::fromStdString(program), arguments_of(args));
        // Up to 60 s to start and another 60 s to finish. On timeout the helper is killed and
        // waited for without bound, so none is left running.
        if (!helper.waitForStarted(kHelperMilliseconds))
            return false;
        if (!helper.waitForFinished(kHelperMilliseconds)) {
            helper.kill();
            helper.waitForFinished(-1);
            return false;
        }
        // A crash counts as failure, whatever the exit code.
        return helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0;
    }
    // Asks the freedesktop tools; without them no program is known.
    bool has_program_for(const std::filesystem::path& path) override {
        const QString type =
            QMimeDatabase().mimeTypeForFile(QString::fromStdString(path.string())).name();
        QProcess query;
        // Asks "xdg-mime query default <type>" within 5 s. When xdg-mime cannot be started,
        // waitForFinished fails and the answer is no.
        query.start("xdg-mime", {"query", "default", type});
        if (!query.waitForFinished(kQueryMilliseconds) ||
            query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
            return false;
        return !query.readAllStandardOutput().trimmed().isEmpty();
    }

private:
    static QStringList arguments_of(const std::vector<std::string>& args) {
        QStringList list;
        for (const auto& a : args)
            list << QString::fromStdString(a);
        return list;
    }

    static constexpr int kQueryMilliseconds = 5000;
    static constexpr int kHelperMilliseconds = 60000;
};

// A program and its arguments as one line, as the recording host keeps them.
std::string command_line(const std::string& program, const std::vector<std::string>& args) {
    std::string line = program;
    // Arguments are joined by single spaces without quoting, so an argument holding spaces cannot
    // be told apart in the record.
    for (const auto& a : args)
        line += " " + a;
    return line;
}

std::unique_ptr<DesktopHost>& current_host() {
    // Created on first use; set_desktop_host swaps the pointer and hands the old host back.
    static std::unique_ptr<DesktopHost> host = std::make_unique<QtDesktopHost>();
    return host;
}

} // namespace

DesktopHost& desktop() {
    return *current_host();
}

std::unique_ptr<DesktopHost> set_desktop_host(std::unique_ptr<DesktopHost> host) {
    std::swap(current_host(), host);
    return host;
}

bool RecordingDesktopHost::open_file(const std::filesystem::path& path) {
    opened.push_back(path.string());
    return true;
}

bool RecordingDesktopHost::open_url(const std::string& url) {
    opened.push_back(url);
    return true;
}

bool RecordingDesktopHost::start_program(const std::string& program,
                                         const std::vector<std::string>& args) {
    started.push_back(command_line(program, args));
    return true;
}

bool RecordingDesktopHost::run_program(const std::string& program,
                                       const std::vector<std::string>& args) {
    ran.push_back(command_line(program, args));
    return true;
}

bool RecordingDesktopHost::has_program_for(const std::filesystem::path& path) {
    // Compares the whole extension with its dot, character by character, so ".CHM" does not match
    // ".chm".
    return std::find(extensions_with_program.begin(), extensions_with_program.end(),
                     path.extension().string()) != extensions_with_program.end();
}

} // namespace platform
