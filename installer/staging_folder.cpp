#include "installer/staging_folder.h"

#include "installer/payload_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace installer {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRandomPart = 6; // mkdtemp's "XXXXXX"
constexpr char kJournal[] = "journal";
constexpr std::string_view kSignature = "wendrel staging journal\n";
constexpr char kFolderStep = 'D';  // a folder the move made
constexpr char kNewFileStep = 'F'; // a file put where none was
constexpr char kReplaceStep = 'R'; // a file put in place of one, which is kept aside
constexpr char kCommitStep = 'C';

bool exists_here(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool is_real_folder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_staging_name(std::string_view name) {
    const std::string_view prefix = kStagingPrefix;
    return name.size() == prefix.size() + kRandomPart && name.substr(0, prefix.size()) == prefix &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A journal path is acted on only when it stays below the folder and no existing part of it
// is a link, so an edited journal cannot reach outside.
bool is_safe_journal_path(const std::string& dir, const std::string& relative) {
    if (!is_safe_relative_path(relative) || relative.find('\\') != std::string::npos)
        return false;
    for (std::size_t slash = relative.find('/'); slash != std::string::npos;
         slash = relative.find('/', slash + 1)) {
        struct stat info {};
        if (lstat((dir + relative.substr(0, slash)).c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return false;
    }
    return true;
}

struct Step {
    char kind;
    std::string relative;
};

std::vector<Step> steps_of(const std::string& journal) {
    std::vector<Step> steps;
    std::size_t start = kSignature.size();
    while (start < journal.size()) {
        const std::size_t end = journal.find('\n', start);
        if (end == std::string::npos)
            break; // a line cut short was never acted on
        const std::string line = journal.substr(start, end - start);
        if (line.size() == 1 && line[0] == kCommitStep)
            steps.push_back({kCommitStep, {}});
        else if (line.size() > 2 && line[1] == ' ')
            steps.push_back({line[0], line.substr(2)});
        start = end + 1;
    }
    return steps;
}

std::string read_all(int fd) {
    std::string bytes;
    char buffer[1 << 14];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n <= 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

bool write_whole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Undoes the journal's steps from the last one back. A kept file goes back in place of
// whatever is there; with none kept, a file put where none was goes; a folder the move made
// goes when empty. Each undo leaves nothing for a second one to do, so a recovery cut short
// can be run again. False when a kept file cannot go back: it then stays where it is.
bool roll_back(const std::string& dir, const std::string& root, const std::vector<Step>& steps) {
    bool whole = true;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if (!is_safe_journal_path(dir, step->relative))
            continue;
        const std::string target = dir + step->relative;
        if (step->kind == kFolderStep) {
            rmdir(target.c_str());
        } else if (step->kind == kNewFileStep || step->kind == kReplaceStep) {
            const std::string kept = root + "kept/" + step->relative;
            if (exists_here(kept))
                whole = std::rename(kept.c_str(), target.c_str()) == 0 && whole;
            else if (step->kind == kNewFileStep && exists_here(target) && !is_real_folder(target))
                unlink(target.c_str());
        }
    }
    return whole;
}

// Removes the folder with its journal last, so that until it is gone it is known as ours.
// False when something is left.
bool remove_staging_folder(const std::string& root) {
    std::error_code error;
    for (const char* part : {"new", "kept"}) {
        fs::remove_all(root + part, error);
        if (error)
            return false;
    }
    if (unlink((root + kJournal).c_str()) != 0 && errno != ENOENT)
        return false;
    return rmdir(root.c_str()) == 0;
}

bool settle(const std::string& dir, const std::string& root, int journal) {
    const std::vector<Step> steps = steps_of(read_all(journal));
    const bool committed = std::any_of(steps.begin(), steps.end(),
                                       [](const Step& s) { return s.kind == kCommitStep; });
    if (!committed && !roll_back(dir, root, steps))
        return false;
    return remove_staging_folder(root);
}

// The journal of a staging folder whose installation has ended, opened and locked; -1 when
// the folder is not ours or still in use. `whole` tells whether it holds the signature, or
// else only a start of it.
int open_stale_journal(const std::string& root, bool& whole) {
    const int fd = ::open((root + kJournal).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    std::string start(kSignature.size(), '\0');
    const ssize_t got =
        fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0
            ? pread(fd, start.data(), start.size(), 0)
            : -1;
    whole = got == static_cast<ssize_t>(kSignature.size()) && start == kSignature;
    const bool begun = got >= 0 && got < static_cast<ssize_t>(kSignature.size()) &&
                       info.st_size == got &&
                       kSignature.substr(0, static_cast<std::size_t>(got)) ==
                           std::string_view(start).substr(0, static_cast<std::size_t>(got));
    if (!whole && !begun) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The names in a folder, "." and ".." left out.
std::vector<std::string> entries_of(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return names;
    while (const dirent* entry = readdir(listing))
        if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
            names.emplace_back(entry->d_name);
    closedir(listing);
    return names;
}

} // namespace

std::unique_ptr<StagingFolder> StagingFolder::make(const std::string& dir) {
    std::string pattern = dir + kStagingPrefix + std::string(kRandomPart, 'X');
    if (mkdtemp(pattern.data()) == nullptr)
        return nullptr;
    const std::string root = pattern + "/";
    const int journal =
        ::open((root + kJournal).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool ready = journal >= 0 && flock(journal, LOCK_EX) == 0 &&
                       write_whole(journal, kSignature) && fdatasync(journal) == 0 &&
                       mkdir((root + "new").c_str(), 0700) == 0 &&
                       mkdir((root + "kept").c_str(), 0700) == 0;
    if (!ready) {
        remove_staging_folder(root);
        if (journal >= 0)
            ::close(journal);
        return nullptr;
    }
    return std::unique_ptr<StagingFolder>(new StagingFolder(dir, root, journal));
}

StagingFolder::StagingFolder(std::string dir, std::string root, int journal)
    : dir_(std::move(dir)), root_(std::move(root)), journal_(journal) {}

StagingFolder::~StagingFolder() {
    if (journal_ >= 0)
        undo();
}

std::string StagingFolder::staged_path(const std::string& relative) const {
    return root_ + "new/" + relative;
}

bool StagingFolder::note(char step, const std::string& relative) {
    std::string line(1, step);
    if (!relative.empty())
        line += " " + relative;
    line += "\n";
    return write_whole(journal_, line) && fdatasync(journal_) == 0;
}

bool StagingFolder::make_folder(const std::string& relative) {
    for (std::size_t end = relative.find('/');; end = relative.find('/', end + 1)) {
        const std::string part = relative.substr(0, end);
        struct stat info {};
        if (lstat((dir_ + part).c_str(), &info) != 0) {
            if (!note(kFolderStep, part) || mkdir((dir_ + part).c_str(), 0755) != 0)
                return false;
        } else if (!S_ISDIR(info.st_mode)) {
            return false;
        }
        if (end == std::string::npos)
            return true;
    }
}

bool StagingFolder::move_in(const std::string& relative) {
    const auto slash = relative.rfind('/');
    if (slash != std::string::npos && !make_folder(relative.substr(0, slash)))
        return false;
    const std::string target = dir_ + relative;
    // A later version of a file this move brought: undone with the first, journalled alike.
    if (const auto earlier = moved_.find(relative); earlier != moved_.end())
        return note(earlier->second, relative) &&
               std::rename(staged_path(relative).c_str(), target.c_str()) == 0;
    struct stat info {};
    const bool replaces = lstat(target.c_str(), &info) == 0;
    if (replaces && S_ISDIR(info.st_mode))
        return false;
    const char step = replaces ? kReplaceStep : kNewFileStep;
    if (!note(step, relative))
        return false;
    moved_.emplace(relative, step);
    if (replaces) {
        const fs::path kept = root_ + "kept/" + relative;
        std::error_code ignored;
        fs::create_directories(kept.parent_path(), ignored);
        if (std::rename(target.c_str(), kept.c_str()) != 0)
            return false;
    }
    return std::rename(staged_path(relative).c_str(), target.c_str()) == 0;
}

bool StagingFolder::commit() {
    if (!note(kCommitStep, "")) {
        undo();
        return false;
    }
    remove_staging_folder(root_); // what is left, the next installation removes
    close_journal();
    return true;
}

void StagingFolder::undo() {
    if (journal_ < 0)
        return;
    settle(dir_, root_, journal_);
    close_journal();
}

void StagingFolder::close_journal() {
    ::close(journal_);
    journal_ = -1;
}

void recover_stale_staging_folders(const std::string& dir) {
    std::vector<std::string> candidates;
    for (const std::string& name : entries_of(dir))
        if (is_staging_name(name) && is_real_folder(dir + name))
            candidates.push_back(dir + name + "/");
    for (const std::string& root : candidates) {
        bool whole = false;
        const int journal = open_stale_journal(root, whole);
        // A folder killed while it was made, before its journal was whole, holds at most the
        // start of a journal.
        const auto unfinished = [&] {
            const std::vector<std::string> names = entries_of(root);
            return names.empty() || (journal >= 0 && names == std::vector<std::string>{kJournal});
        };
        if (journal >= 0 && whole)
            settle(dir, root, journal);
        else if (unfinished())
            remove_staging_folder(root);
        if (journal >= 0)
            ::close(journal);
    }
}

} // namespace installer
