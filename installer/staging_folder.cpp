#include "installer/staging_folder.h"

#include "installer/path_entries.h"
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
            if (entry_exists(kept))
                whole = std::rename(kept.c_str(), target.c_str()) == 0 && whole;
            else if (step->kind == kNewFileStep && entry_exists(target) && !is_real_folder(target))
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

bool is_staging_name(std::string_view name) {
    const std::string_view prefix = kStagingPrefix;
    return name.size() == prefix.size() + kRandomPart && name.substr(0, prefix.size()) == prefix &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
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
