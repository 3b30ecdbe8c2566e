#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Packs a folder into a standard ZIP archive (deflate, UTF-8 names, "/" separators, an entry
// of its own for every folder, file times kept) and unpacks one again, reporting progress in
// percent of the bytes.

namespace database {

struct ZipEntry {
    std::string name; // UTF-8, "/" separators; a folder's name ends with "/"
    bool directory = false;
    bool symlink = false;
    std::uint64_t size = 0; // uncompressed
};

// Percent, 0 to 100.
using ZipProgress = std::function<void(int percent)>;

// Answers whether the entries an archive is to hold may be written.
using ZipEntryCheck = std::function<bool(const std::vector<ZipEntry>& entries)>;

class ZipFacility {
public:
    static constexpr int kDone = 1;
    static constexpr int kFailed = 0;
    static constexpr int kRefused = 2; // the check refused the entries; nothing was written

    void set_pack_progress(ZipProgress progress) { pack_progress_ = std::move(progress); }
    void set_unpack_progress(ZipProgress progress) { unpack_progress_ = std::move(progress); }

    // Every file and folder below `source`, except those at or below a path of `left_out`,
    // symbolic links and the log files of record files. kDone when the archive was written;
    // kRefused, before anything is written, when `check` refuses its entries.
    int pack(const std::filesystem::path& source, const std::filesystem::path& archive,
             const std::vector<std::filesystem::path>& left_out = {},
             const ZipEntryCheck& check = {}) const;
    // Refuses, before writing anything, an archive holding an entry that is no safe relative
    // path or is a symbolic link. kDone when every entry was extracted and checked.
    int unpack(const std::filesystem::path& archive, const std::filesystem::path& target) const;

    // The archive's whole directory; nullopt when it cannot be read.
    static std::optional<std::vector<ZipEntry>>
    read_directory(const std::filesystem::path& archive);

private:
    ZipProgress pack_progress_;
    ZipProgress unpack_progress_;
};

// A relative path of non-empty components, none of them "..", without a drive letter or NUL.
bool is_safe_entry_name(const std::string& name);

} // namespace database
