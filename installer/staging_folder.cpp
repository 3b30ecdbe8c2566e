#include "installer/staging_folder.h"

#include "installer/payload_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace installer {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRandomPart = 6; // mkdtemp's "XXXXXX"
constexpr char kJournal[] = "journal";
constexpr char kSignature[] = "wendrel staging journal\n";
constexpr char kFolderStep = 'D';
constexpr char kFileStep = 'F';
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
    std::size_t start = sizeof kSignature - 1;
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

// Undoes the journal's steps from the last one back: a file whose staged copy is gone was
// moved in and goes; a kept file goes back; a folder the move made goes when empty.
void roll_back(const std::string& dir, const std::string& root, const std::vector<Step>& steps) {
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if (!is_safe_journal_path(dir, step->relative))
            continue;
        const std::string target = dir + step->relative;
        if (step->kind == kFolderStep) {
            rmdir(target.c_str());
        } else if (step->kind == kFileStep) {
            if (!exists_here(root + "new/" + step->relative) && !is_real_folder(target))
                unlink(target.c_str());
            const std::string kept = root + "kept/" + step->relative;
            if (exists_here(kept) && !exists_here(target))
                std::rename(kept.c_str(), target.c_str());
        }
    }
}

void settle(const std::string& dir, const std::string& root, int journal) {
    const std::vector<Step> steps = steps_of(read_all(journal));
    const bool committed = std::any_of(steps.begin(), steps.end(),
                                       [](const Step& s) { return s.kind == kCommitStep; });
    if (!committed)
        roll_back(dir, root, steps);
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// The journal of a staging folder whose installation has ended, opened and locked; -1 when
// the folder is not ours or still in use.
int open_stale_journal(const std::string& root) {
    const int fd = ::open((root + kJournal).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    std::string signature(sizeof kSignature - 1, '\0');
    const bool ours = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                      pread(fd, signature.data(), signature.size(), 0) ==
                          static_cast<ssize_t>(signature.size()) &&
                      signature == kSignature;
    if (!ours) {
        ::close(fd);
        return -1;
    }
    return fd;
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
                       write(journal, kSignature, sizeof kSignature - 1) ==
                           static_cast<ssize_t>(sizeof kSignature - 1) &&
                       mkdir((root + "new").c_str(), 0700) == 0 &&
                       mkdir((root + "kept").c_str(), 0700) == 0;
    if (!ready) {
        if (journal >= 0)
            ::close(journal);
        std::error_code ignored;
        fs::remove_all(root, ignored);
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

void StagingFolder::note(char step, const std::string& relative) {
    std::string line(1, step);
    if (!relative.empty())
        line += " " + relative;
    line += "\n";
    [[maybe_unused]] const ssize_t written = write(journal_, line.data(), line.size());
}

bool StagingFolder::make_folder(const std::string& relative) {
    for (std::size_t end = relative.find('/');; end = relative.find('/', end + 1)) {
        const std::string part = relative.substr(0, end);
        struct stat info {};
        if (lstat((dir_ + part).c_str(), &info) != 0) {
            note(kFolderStep, part);
            if (mkdir((dir_ + part).c_str(), 0755) != 0)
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
    if (moved_.count(relative) != 0) // a later version of a file this move brought
        return std::rename(staged_path(relative).c_str(), target.c_str()) == 0;
    struct stat info {};
    const bool replaces = lstat(target.c_str(), &info) == 0;
    if (replaces && S_ISDIR(info.st_mode))
        return false;
    note(kFileStep, relative);
    moved_.insert(relative);
    if (replaces) {
        const fs::path kept = root_ + "kept/" + relative;
        std::error_code ignored;
        fs::create_directories(kept.parent_path(), ignored);
        if (std::rename(target.c_str(), kept.c_str()) != 0)
            return false;
    }
    return std::rename(staged_path(relative).c_str(), target.c_str()) == 0;
}

void StagingFolder::commit() {
    note(kCommitStep, "");
    remove();
}

void StagingFolder::undo() {
    settle(dir_, root_, journal_);
    ::close(journal_);
    journal_ = -1;
}

void StagingFolder::remove() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    ::close(journal_);
    journal_ = -1;
}

void recover_stale_staging_folders(const std::string& dir) {
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr)
        return;
    std::vector<std::string> candidates;
    while (const dirent* entry = readdir(listing))
        if (is_staging_name(entry->d_name) && is_real_folder(dir + entry->d_name))
            candidates.push_back(dir + entry->d_name + "/");
    closedir(listing);
    for (const std::string& root : candidates) {
        const int journal = open_stale_journal(root);
        if (journal < 0)
            continue;
        settle(dir, root, journal);
        ::close(journal);
    }
}

} // namespace installer
