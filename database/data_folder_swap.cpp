#include "database/data_folder_swap.h"

#include "database/staged_record_files.h"
#include "platform/durable_files.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace database {
namespace {

namespace fs = std::filesystem;

fs::path data_folder(const fs::path& program_folder) {
    return program_folder / "data";
}

// The staging folder once it is whole, checked and on the disk.
fs::path checked_data_folder(const fs::path& program_folder) {
    return program_folder / "data.checked";
}

// The old folder, from the first rename of a swap until the swap is complete.
fs::path replaced_data_folder(const fs::path& program_folder) {
    return program_folder / "data.replaced";
}

constexpr const char* kRemovedPrefix = "data.removed.";

bool is_present(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// A folder itself, not a link to one.
bool is_real_folder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

bool move(const fs::path& from, const fs::path& to) {
    std::error_code error;
    return platform::rename_durably(from, to, error);
}

fs::path unused_removed_name(const fs::path& program_folder) {
    for (int number = 1;; ++number) {
        const fs::path name = program_folder / (kRemovedPrefix + std::to_string(number));
        if (!is_present(name))
            return name;
    }
}

// Renames an old folder to a name of its own and removes what of it can be removed: what
// cannot stays under that name, where it blocks no later restore. True when the old name is
// free.
bool discard(const fs::path& program_folder, const fs::path& old) {
    const fs::path removed = unused_removed_name(program_folder);
    std::error_code error;
    fs::rename(old, removed, error);
    // The rename reaches the disk before anything of the folder goes.
    platform::sync_to_disk(program_folder);
    fs::remove_all(error ? old : removed, error);
    return !is_present(old);
}

// A name that discard gives: the prefix and a number, never a name a user chose beside it.
bool is_discarded_name(const std::string& name) {
    const std::size_t prefix = std::string_view(kRemovedPrefix).size();
    return name.size() > prefix && name.compare(0, prefix, kRemovedPrefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// What earlier restores set aside and could not remove then.
void remove_discarded_folders(const fs::path& program_folder) {
    std::vector<fs::path> discarded;
    std::error_code error;
    for (fs::directory_iterator walk(program_folder, error), end; !error && walk != end;
         walk.increment(error))
        if (is_discarded_name(walk->path().filename().string()))
            discarded.push_back(walk->path());
    for (const fs::path& folder : discarded)
        fs::remove_all(folder, error);
}

// The names a swap leaves beside "data" while it is cut off.
std::vector<fs::path> swap_leftovers(const fs::path& program_folder) {
    return {checked_data_folder(program_folder), replaced_data_folder(program_folder)};
}

// "data", which does not open, goes aside and the folder takes its name.
bool put_in_place(const fs::path& program_folder, const fs::path& folder) {
    const fs::path data = data_folder(program_folder);
    return (!is_present(data) || discard(program_folder, data)) && move(folder, data);
}

// The first of "data", "data.checked" and "data.replaced" that opens is the data: a swap is
// undone while "data" still stands, and finished once it was moved aside. The others go only
// once that folder is "data"; while none opens, each stays as it is.
void settle_interrupted_swap(const fs::path& program_folder, const DatabaseSettings& settings) {
    bool in_place = data_folder_opens(data_folder(program_folder), settings);
    for (const fs::path& folder : swap_leftovers(program_folder))
        if (!in_place && is_real_folder(folder) && data_folder_opens(folder, settings))
            in_place = put_in_place(program_folder, folder);
    if (!in_place)
        return;
    for (const fs::path& leftover : swap_leftovers(program_folder))
        if (is_present(leftover))
            discard(program_folder, leftover);
}

} // namespace

fs::path restore_staging_folder(const fs::path& program_folder) {
    return program_folder / "data.restoring";
}

bool make_empty_staging_folder(const fs::path& program_folder) {
    const fs::path staging = restore_staging_folder(program_folder);
    std::error_code error;
    fs::remove_all(staging, error);
    return fs::create_directory(staging, error);
}

bool swap_in_staged_data_folder(const fs::path& program_folder) {
    const fs::path data = data_folder(program_folder);
    const fs::path checked = checked_data_folder(program_folder);
    const fs::path replaced = replaced_data_folder(program_folder);
    if (!platform::sync_tree_to_disk(restore_staging_folder(program_folder)))
        return false;
    // What still stands beside "data" opened at no start: the checked folder is the data now.
    for (const fs::path& leftover : swap_leftovers(program_folder))
        if (is_present(leftover) && !discard(program_folder, leftover))
            return false;
    if (!move(restore_staging_folder(program_folder), checked))
        return false;
    const bool had_data = is_present(data);
    if (had_data && !move(data, replaced))
        return false;
    if (!move(checked, data)) {
        if (had_data)
            move(replaced, data);
        return false;
    }
    if (had_data)
        discard(program_folder, replaced);
    return true;
}

void finish_interrupted_restore(const fs::path& program_folder, const DatabaseSettings& settings) {
    std::error_code error;
    fs::remove_all(restore_staging_folder(program_folder), error);
    const std::vector<fs::path> leftovers = swap_leftovers(program_folder);
    // A link or a plain file never holds the data.
    for (const fs::path& leftover : leftovers)
        if (is_present(leftover) && !is_real_folder(leftover))
            fs::remove(leftover, error);
    if (std::any_of(leftovers.begin(), leftovers.end(), is_present))
        settle_interrupted_swap(program_folder, settings);
    remove_discarded_folders(program_folder);
}

} // namespace database
