#include "platform/desktop.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

#include <algorithm>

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
        QStringList list;
        for (const auto& a : args)
            list << QString::fromStdString(a);
        return QProcess::startDetached(QString::fromStdString(program), list);
    }
    // Asks the freedesktop tools; without them no program is known.
    bool has_program_for(const std::filesystem::path& path) override {
        const QString type =
            QMimeDatabase().mimeTypeForFile(QString::fromStdString(path.string())).name();
        QProcess query;
        query.start("xdg-mime", {"query", "default", type});
        if (!query.waitForFinished(kQueryMilliseconds) ||
            query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
            return false;
        return !query.readAllStandardOutput().trimmed().isEmpty();
    }

private:
    static constexpr int kQueryMilliseconds = 5000;
};

std::unique_ptr<DesktopHost>& current_host() {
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
    std::string line = program;
    for (const auto& a : args)
        line += " " + a;
    started.push_back(line);
    return true;
}

bool RecordingDesktopHost::has_program_for(const std::filesystem::path& path) {
    return std::find(extensions_with_program.begin(), extensions_with_program.end(),
                     path.extension().string()) != extensions_with_program.end();
}

} // namespace platform
