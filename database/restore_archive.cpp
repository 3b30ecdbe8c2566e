#include "database/restore_archive.h"

#include "database/data_folder_swap.h"
#include "database/kept_present_files.h"
#include "database/restore_entries.h"
#include "database/staged_record_files.h"

namespace database {
namespace {

namespace fs = std::filesystem;

bool acceptable_archive(const fs::path& archive, const fs::path& program_folder) {
    const auto entries = ZipFacility::read_directory(archive);
    return entries && restore_refusal(*entries, restore_room(program_folder)).reason ==
                          EntryRefusal::Reason::kNone;
}

} // namespace

int restore_backup(const ZipFacility& zip, const fs::path& program_folder, const fs::path& archive,
                   const DatabaseSettings& settings) {
    finish_interrupted_restore(program_folder, settings);
    const fs::path staging = restore_staging_folder(program_folder);
    // Nothing is unpacked into what an earlier restore left.
    const bool restored =
        make_empty_staging_folder(program_folder) && acceptable_archive(archive, program_folder) &&
        zip.unpack(archive, staging) == ZipFacility::kDone &&
        keep_present_files(program_folder / "data", staging) &&
        staged_data_folder_usable(staging, settings) && swap_in_staged_data_folder(program_folder);
    // Removes what a failure left; after a success, what of the old folder can go now.
    finish_interrupted_restore(program_folder, settings);
    return restored ? ZipFacility::kDone : ZipFacility::kFailed;
}

} // namespace database
