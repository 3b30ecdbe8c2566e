#include "installer/installation_journal.h"

#include "installer/path_entries.h"
#include "installer/staging_folder.h"
#include "platform/durable_files.h"
#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <random>

namespace installer {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSignature = "wendrel installation journal\n";
constexpr char kFolderMade = 'D';
constexpr char kStagingMade = 'S';
constexpr char kWasEmpty = 'N'; // nothing was at the path
constexpr char kWasKept = 'K';  // the path's file is kept at the second path
constexpr char kCommitted = 'C';
constexpr char kKeptSuffix[] = ".kept-wendrel";
constexpr std::size_t kLongestNamePart = 200;

struct Step {
    char kind;
    std::string path;
    std::string kept;
};

// Paths may hold any byte but NUL; tabs, line ends and backslashes are escaped.
std::string escaped(const std::string& path) {
    std::string out;
    for (const char c : path) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

std::string line_of(char kind, const std::string& path, const std::string& kept = {}) {
    std::string line(1, kind);
    if (!path.empty())
        line += "\t" + escaped(path);
    if (!kept.empty())
        line += "\t" + escaped(kept);
    return line + "\n";
}

// An absolute path without "." or ".." parts: a line that names anything else is never acted on.
bool is_plain_absolute(const std::string& path) {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
        return false;
    for (std::size_t start = 1; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = std::string_view(path).substr(start, end - start);
        if (part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string folder_of(const std::string& path) {
    return fs::path(path).parent_path().string();
}

std::string name_of(const std::string& path) {
    return fs::path(path).filename().string();
}

std::string beside_kept_path(const std::string& path) {
    return folder_of(path) + "/." + name_of(path).substr(0, kLongestNamePart) + kKeptSuffix;
}

// A kept file lies beside its path or in the staging folder; a staging folder has its name.
bool is_sound(const Step& step, const std::vector<std::string>& staging_roots) {
    if (!is_plain_absolute(step.path))
        return false;
    if (step.kind == kStagingMade)
        return is_staging_name(name_of(step.path));
    if (step.kind != kWasKept)
        return true;
    if (!is_plain_absolute(step.kept))
        return false;
    if (step.kept == beside_kept_path(step.path))
        return true;
    return std::any_of(staging_roots.begin(), staging_roots.end(), [&](const std::string& root) {
        return folder_of(step.kept) == root + "/kept";
    });
}

std::vector<Step> steps_of(std::string_view text) {
    std::vector<Step> steps;
    std::vector<std::string> staging_roots;
    std::size_t start = kSignature.size();
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            break; // a line cut short was never acted on
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        Step step{line[0], {}, {}};
        const std::size_t first = line.find('\t');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (first != std::string_view::npos)
            step.path = unescaped(line.substr(first + 1, second - first - 1));
        if (second != std::string_view::npos)
            step.kept = unescaped(line.substr(second + 1));
        if (step.kind == kCommitted) {
            steps.push_back(step);
            continue;
        }
        if (!is_sound(step, staging_roots))
            continue;
        if (step.kind == kStagingMade)
            staging_roots.push_back(step.path);
        steps.push_back(std::move(step));
    }
    return steps;
}

bool is_committed(const std::vector<Step>& steps) {
    return std::any_of(steps.begin(), steps.end(),
                       [](const Step& s) { return s.kind == kCommitted; });
}

void remove_staging(const std::string& root) {
    if (!is_real_folder(root))
        return;
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// From the last step back: each path gets what it held, each folder made goes. False when a
// kept file cannot go back; it then stays where it is, for the next run.
bool roll_back(const std::vector<Step>& steps) {
    bool whole = true;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        switch (step->kind) {
        case kWasKept:
            if (entry_exists(step->kept)) {
                whole = std::rename(step->kept.c_str(), step->path.c_str()) == 0 && whole;
                // The path held the kept file itself: the rename left both names.
                if (entry_exists(step->kept))
                    unlink(step->kept.c_str());
            }
            break;
        case kWasEmpty:
            if (entry_exists(step->path) && !is_real_folder(step->path))
                whole = unlink(step->path.c_str()) == 0 && whole;
            break;
        case kFolderMade:
            rmdir(step->path.c_str());
            break;
        case kStagingMade:
            remove_staging(step->path);
            break;
        default:
            break;
        }
    }
    return whole;
}

// A process killed inside replace_file_durably leaves its new file beside the path.
void remove_left_replacements(const std::vector<Step>& steps) {
    std::map<std::string, std::set<std::string>> prefixes; // by folder
    for (const Step& step : steps)
        if (step.kind == kWasKept || step.kind == kWasEmpty)
            prefixes[folder_of(step.path)].insert(platform::replacement_name_prefix(step.path));
    constexpr std::size_t kRandomPart = 6;
    for (const auto& [folder, names] : prefixes) {
        DIR* listing = opendir(folder.c_str());
        if (listing == nullptr)
            continue;
        std::vector<std::string> left;
        while (const dirent* entry = readdir(listing)) {
            const std::string_view name = entry->d_name;
            if (name.size() <= kRandomPart ||
                !std::all_of(name.end() - kRandomPart, name.end(),
                             [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
                continue;
            if (names.count(std::string(name.substr(0, name.size() - kRandomPart))) != 0)
                left.emplace_back(name);
        }
        closedir(listing);
        for (const std::string& name : left)
            unlink((folder + "/" + name).c_str());
    }
}

// Every file system the steps touched, synced once each.
bool sync_places(const std::vector<Step>& steps) {
    std::set<dev_t> synced;
    bool whole = true;
    for (const Step& step : steps) {
        if (step.kind == kCommitted)
            continue;
        for (std::string place = folder_of(step.path); !place.empty(); place = folder_of(place)) {
            struct stat info {};
            if (stat(place.c_str(), &info) != 0) {
                if (place == "/")
                    break;
                continue;
            }
            if (synced.insert(info.st_dev).second)
                whole = platform::sync_file_system(place) && whole;
            break;
        }
    }
    return whole;
}

void remove_journal(const fs::path& file) {
    unlink(file.c_str());
    platform::sync_to_disk(file.parent_path());
    rmdir(file.parent_path().c_str()); // when nothing else of ours is there
}

// The kept files and the staging folder go; then `last_steps`. The journal stays when they were
// not done and `retry` asks for another attempt by the next run.
void finish_committed(const std::vector<Step>& steps, const fs::path& file,
                      const std::function<bool()>& last_steps, bool retry) {
    for (const Step& step : steps) {
        if (step.kind == kWasKept)
            unlink(step.kept.c_str());
        else if (step.kind == kStagingMade)
            remove_staging(step.path);
    }
    if (last_steps && !last_steps() && retry)
        return;
    remove_journal(file);
}

// Undoes and, once all is back and on the disk, removes the journal.
bool undo_steps(const std::vector<Step>& steps, const fs::path& file) {
    // First, so that the folders the installation made are empty when they go.
    remove_left_replacements(steps);
    const bool whole = roll_back(steps);
    if (!whole || !sync_places(steps))
        return false;
    remove_journal(file);
    return true;
}

std::string random_letters(std::size_t count) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += kLetters[pick(random)];
    return text;
}

// A copy that keeps the file's bytes and mode, where no hard link can be made.
bool copy_for_undo(const std::string& from, const std::string& to) {
    struct stat info {};
    std::string bytes;
    bool missing = false;
    if (lstat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !platform::read_file_bytes(from, bytes, missing))
        return false;
    const int fd =
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
    if (fd < 0)
        return false;
    const bool written = platform::write_whole(fd, bytes) && fsync(fd) == 0;
    return ::close(fd) == 0 && written;
}

} // namespace

fs::path installation_journal_file() {
    return platform::data_folder() / "wendrel" / "installation.journal";
}

std::unique_ptr<InstallationJournal> InstallationJournal::begin(const fs::path& file) {
    std::error_code ignored;
    fs::create_directories(file.parent_path(), ignored);
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<InstallationJournal> journal(new InstallationJournal(file, fd));
    if (!journal->write_lines(std::string(kSignature)) ||
        !platform::sync_to_disk(file.parent_path())) {
        journal->close();
        remove_journal(file);
        return nullptr;
    }
    return journal;
}

InstallationJournal::InstallationJournal(fs::path file, int fd) : file_(std::move(file)), fd_(fd) {}

InstallationJournal::~InstallationJournal() {
    if (fd_ >= 0 && !is_committed(steps_of(lines_)))
        undo();
    close();
}

void InstallationJournal::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool InstallationJournal::write_lines(const std::string& lines) {
    if (lines.empty())
        return true;
    // What was written, even in part, is undone should the rest fail; after a failure nothing
    // more is written, so that no line joins one cut short.
    lines_ += lines;
    written_whole_ = written_whole_ && platform::write_whole(fd_, lines) && fdatasync(fd_) == 0;
    return written_whole_;
}

std::vector<std::string>
InstallationJournal::missing_folders_of(const std::vector<std::string>& paths) {
    std::vector<std::string> missing;
    std::set<std::string> seen;
    for (const std::string& path : paths) {
        std::vector<std::string> chain;
        for (std::string folder = folder_of(path); folder.size() > 1; folder = folder_of(folder)) {
            if (seen.count(folder) != 0 || entry_exists(folder))
                break;
            chain.push_back(folder);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (seen.insert(*it).second)
                missing.push_back(*it);
    }
    return missing;
}

std::optional<std::string>
InstallationJournal::make_folders(const std::vector<std::string>& folders,
                                  std::vector<std::string>* made) {
    std::vector<std::string> missing;
    std::set<std::string> listed;
    std::string lines;
    for (const std::string& folder : folders) {
        if (entry_exists(folder) || !listed.insert(folder).second)
            continue;
        missing.push_back(folder);
        lines += line_of(kFolderMade, folder);
    }
    if (!write_lines(lines))
        return missing.front();
    for (const std::string& folder : missing) {
        if (mkdir(folder.c_str(), 0755) != 0)
            return folder;
        if (made)
            made->push_back(folder);
    }
    return std::nullopt;
}

std::string InstallationJournal::make_staging_folder(const std::string& dir) {
    std::string root;
    do
        root = dir + kStagingPrefix + random_letters(6);
    while (entry_exists(root));
    // Only this installation makes such names here now (installation_lock.h).
    if (!write_lines(line_of(kStagingMade, root)) || mkdir(root.c_str(), 0700) != 0 ||
        mkdir((root + "/new").c_str(), 0700) != 0 || mkdir((root + "/kept").c_str(), 0700) != 0)
        return {};
    staging_root_ = root;
    staging_dir_ = dir;
    return root + "/";
}

std::string InstallationJournal::kept_path_for(const std::string& path) {
    if (!staging_dir_.empty() && path.compare(0, staging_dir_.size(), staging_dir_) == 0)
        return staging_root_ + "/kept/" + std::to_string(++kept_count_);
    return beside_kept_path(path);
}

std::optional<std::string> InstallationJournal::note_paths(const std::vector<std::string>& paths) {
    std::string lines;
    std::vector<std::pair<std::string, std::string>> to_keep;
    for (const std::string& path : paths) {
        if (!is_plain_absolute(path))
            return path;
        if (!noted_.insert(path).second)
            continue;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            lines += line_of(kWasEmpty, path);
            continue;
        }
        if (S_ISDIR(info.st_mode))
            return path;
        to_keep.emplace_back(path, kept_path_for(path));
        lines += line_of(kWasKept, path, to_keep.back().second);
    }
    if (!write_lines(lines))
        return paths.front();
    std::map<std::string, std::string> kept_folders; // and a path whose kept file is there
    for (const auto& [path, kept] : to_keep) {
        if (link(path.c_str(), kept.c_str()) != 0 && !copy_for_undo(path, kept))
            return path;
        kept_folders.emplace(folder_of(kept), path);
    }
    // The kept links are on the disk before the paths change.
    for (const auto& [folder, path] : kept_folders)
        if (!platform::sync_to_disk(folder))
            return path;
    return std::nullopt;
}

bool InstallationJournal::commit() {
    const std::size_t uncommitted = lines_.size();
    if (sync_places(steps_of(lines_)) && write_lines(line_of(kCommitted, {})))
        return true;
    // A commit line that may have reached the file must not make the next run take the undo,
    // should this process be killed while it undoes, for a whole installation.
    lines_.resize(uncommitted);
    if (ftruncate(fd_, static_cast<off_t>(uncommitted)) == 0)
        fdatasync(fd_);
    undo();
    return false;
}

void InstallationJournal::finish(const std::function<bool()>& last_steps) {
    close();
    finish_committed(steps_of(lines_), file_, last_steps, true);
}

void InstallationJournal::undo() {
    if (fd_ < 0)
        return;
    close();
    undo_steps(steps_of(lines_), file_);
}

bool settle_interrupted_installation(const fs::path& file,
                                     const std::function<bool()>& last_steps) {
    std::string text;
    bool missing = false;
    if (!platform::read_file_bytes(file, text, missing)) {
        if (missing)
            rmdir(file.parent_path().c_str()); // left empty by a run killed as it began
        return missing;
    }
    // Killed while the journal began: nothing was done yet.
    if (text.size() < kSignature.size() && kSignature.substr(0, text.size()) == text) {
        remove_journal(file);
        return true;
    }
    if (text.compare(0, kSignature.size(), kSignature) != 0)
        return false; // not ours
    const std::vector<Step> steps = steps_of(text);
    if (is_committed(steps)) {
        // A second attempt at the last steps, whatever it gives: they must never hold up the
        // installations that follow.
        finish_committed(steps, file, last_steps, false);
        return true;
    }
    return undo_steps(steps, file);
}

} // namespace installer
