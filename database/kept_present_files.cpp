/*
 * Carries files of the present data folder into a staged folder that holds an unpacked archive.
 * First every present entry is judged against the staging folder, then each kept entry is placed
 * as a folder, a hard link or a copy.
 */
#include "database/kept_present_files.h"

#include "database/record_file.h"
#include "platform/owner_only_file.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace database {
namespace {

namespace fs = std::filesystem;

enum class Kept { kFolder, kLinked, kCopied };

struct KeptEntry {
    fs::path relative;
    Kept kept;
};

// The record file that a companion or a log belongs to; the file itself for any other.
fs::path owning_file(const fs::path& relative) {
    // A log name maps to its record file through logged_record_file_name; an empty answer means
    // the file is no log.
    const std::string logged = logged_record_file_name(relative.filename().string());
    if (!logged.empty())
        return relative.parent_path() / logged;
    if (relative.extension() == ".edt") {
        fs::path record = relative;
        return record.replace_extension(".edb");
    }
    return relative;
}

bool is_in_staging(const fs::path& staging, const fs::path& relative) {
    std::error_code error;
    // symlink_status makes a link in staging count as present without following it; an error
    // counts as absent.
    return fs::exists(fs::symlink_status(staging / relative, error));
}

// Decided before anything is placed, so each answer is about what the archive brought.
std::optional<std::vector<KeptEntry>> entries_to_keep(const fs::path& data,
                                                      const fs::path& staging) {
    std::vector<KeptEntry> kept;
    std::error_code error;
    if (!fs::exists(data, error))
        return kept;
    fs::recursive_directory_iterator walk(data, error), end;
    for (; !error && walk != end; walk.increment(error)) {
        const auto status = walk->symlink_status(error);
        const fs::path relative = walk->path().lexically_relative(data);
        const fs::path owner = owning_file(relative);
        // An entry is skipped if the archive brought it or its owning record file, so a present
        // log or .edt never joins a record file from the archive.
        if (is_in_staging(staging, relative) || is_in_staging(staging, owner))
            continue;
        // Entries that are neither folders nor regular files, such as symlinks, are not kept. For
        // a.edt the owner is a.edb, so companions and logs are copied, as are .edb files.
        if (fs::is_directory(status))
            kept.push_back({relative, Kept::kFolder});
        else if (fs::is_regular_file(status))
            kept.push_back({relative, owner != relative || relative.extension() == ".edb"
                                          ? Kept::kCopied
                                          : Kept::kLinked});
    }
    if (error)
        return std::nullopt;
    return kept;
}

bool place(const fs::path& from, const fs::path& to, Kept kept) {
    std::error_code error;
    if (kept == Kept::kFolder)
        return fs::create_directories(to, error) || !error;
    if (!fs::create_directories(to.parent_path(), error) && error)
        return false;
    if (kept == Kept::kLinked) {
        // A failed hard link falls back to a copy.
        fs::create_hard_link(from, to, error);
        if (!error)
            return true;
    }
    fs::copy_file(from, to, error);
    return !error && platform::make_owner_only_file(to);
}

} // namespace

bool keep_present_files(const fs::path& data, const fs::path& staging) {
    const auto kept = entries_to_keep(data, staging);
    if (!kept)
        return false;
    for (const KeptEntry& entry : *kept)
        if (!place(data / entry.relative, staging / entry.relative, entry.kept))
            return false;
    return true;
}

} // namespace database
