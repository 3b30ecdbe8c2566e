/*
 * Packs a folder tree into a ZIP archive and unpacks an archive into a folder, using minizip for
 * headers and zlib for data. Packing lists the tree as name-sorted items and lets an optional
 * check refuse that entry list. It then writes each file deflated, with a Unix mode and a UTF-8
 * name, while a PercentReporter reports progress by bytes. Unpacking first reads and checks the
 * whole directory: the records must agree, names may not be absolute or hold "..", and no entry
 * may be a symlink. It then reads each entry's data itself through a second FILE handle, checking
 * its size and CRC.
 */
#include "database/zip_facility.h"

#include "database/record_file.h"
#include "database/zip_records.h"
#include "platform/gbk.h"
#include "platform/owner_only_file.h"

#include <QStringDecoder>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace database {
namespace {

namespace fs = std::filesystem;

// General-purpose bit 11 marks a UTF-8 name; it is set on every packed entry and honoured when
// names are read.
constexpr unsigned long kUtf8NameFlag = 1u << 11;
// Made by Unix, ZIP 2.0: the upper half of the external attributes holds the file mode.
constexpr unsigned long kMadeByUnix = (3u << 8) | 20u;
// The MS-DOS directory attribute, kept in the low bits of the external attributes beside the Unix
// mode.
constexpr unsigned long kDosDirectory = 0x10;
// Size of every read, write and inflate buffer, and the most bytes that read_exactly takes in one
// call.
constexpr std::size_t kChunk = 64 * 1024;

// These owners close minizip handles and stdio files when they leave scope, early returns
// included.
struct ZipCloser {
    void operator()(void* zip) const { zipClose(zip, nullptr); }
};
struct UnzipCloser {
    void operator()(void* unzip) const { unzClose(unzip); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;
using UnzipHandle = std::unique_ptr<void, UnzipCloser>;
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Reports a percentage only when it changes.
class PercentReporter {
public:
    // `progress` is held by reference, so the ZipProgress must outlive the reporter; when it tests
    // false, bytes are only counted.
    PercentReporter(const ZipProgress& progress, std::uint64_t total)
        : progress_(progress), total_(total) {}
    void advance(std::uint64_t bytes) {
        done_ += bytes;
        // A zero total reports 100 at once; otherwise, for example, 30000 of 120000 bytes gives
        // 25.
        const int percent = total_ == 0 ? 100 : static_cast<int>(done_ * 100 / total_);
        if (progress_ && percent != last_) {
            last_ = percent;
            progress_(percent);
        }
    }

private:
    const ZipProgress& progress_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    int last_ = -1;
};

// Compares whole components, not characters: /a/b is below /a, but /ab is not below /a.
bool is_at_or_below(const fs::path& path, const fs::path& folder) {
    const auto [folder_end, path_end] =
        std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folder_end == folder.end();
}

// Gives the file's modification time as local broken-down time for the entry header, or the
// current time when it cannot be read.
tm_zip zip_time_of(const fs::path& file) {
    std::error_code error;
    const auto written = fs::last_write_time(file, error);
    const std::time_t seconds =
        error ? std::time(nullptr)
              : std::chrono::system_clock::to_time_t(
                    std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                        std::chrono::file_clock::to_sys(written)));
    std::tm local{};
    localtime_r(&seconds, &local);
    tm_zip time{};
    time.tm_sec = static_cast<uInt>(local.tm_sec);
    time.tm_min = static_cast<uInt>(local.tm_min);
    time.tm_hour = static_cast<uInt>(local.tm_hour);
    time.tm_mday = static_cast<uInt>(local.tm_mday);
    time.tm_mon = static_cast<uInt>(local.tm_mon);
    // A DOS date cannot hold a year before 1980, so earlier years are raised to 1980; minizip
    // takes the full year, not years since 1900.
    time.tm_year = static_cast<uInt>(std::max(local.tm_year + 1900, 1980));
    return time;
}

// Sets an extracted file's modification time from the header's local-time fields; a date that
// mktime rejects leaves the file's time as written.
void set_file_time(const fs::path& file, const tm_unz& time) {
    std::tm local{};
    local.tm_sec = static_cast<int>(time.tm_sec);
    local.tm_min = static_cast<int>(time.tm_min);
    local.tm_hour = static_cast<int>(time.tm_hour);
    local.tm_mday = static_cast<int>(time.tm_mday);
    local.tm_mon = static_cast<int>(time.tm_mon);
    local.tm_year = static_cast<int>(time.tm_year) - 1900;
    // Lets mktime decide whether daylight saving applies on that date.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1))
        return;
    std::error_code ignored;
    fs::last_write_time(
        file, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(seconds)),
        ignored);
}

// One thing to pack: its path on disk, its archive name with '/' separators (a folder's name ends
// in '/'), and its byte size (0 for folders).
struct PackItem {
    fs::path path;
    std::string name;
    bool directory;
    std::uint64_t size;
};

// Lists everything under `source` except paths at or below a left-out path, symlinks and record
// logs. Returns nullopt when the walk fails. Sorting by name puts each folder before its contents,
// since "a/" sorts before "a/b".
std::optional<std::vector<PackItem>> items_to_pack(const fs::path& source,
                                                   const std::vector<fs::path>& left_out) {
    std::error_code error;
    std::vector<fs::path> skipped;
    for (const fs::path& path : left_out)
        skipped.push_back(fs::weakly_canonical(path, error).lexically_normal());
    std::vector<PackItem> items;
    fs::recursive_directory_iterator walk(source, error), end;
    if (error)
        return std::nullopt;
    for (; walk != end; walk.increment(error)) {
        if (error)
            return std::nullopt;
        const fs::path path = walk->path();
        const fs::path canonical = fs::weakly_canonical(path, error).lexically_normal();
        const bool skip = std::any_of(skipped.begin(), skipped.end(), [&](const fs::path& s) {
            return is_at_or_below(canonical, s);
        });
        const auto status = walk->symlink_status(error);
        if (skip || fs::is_symlink(status) || is_record_log_name(path.filename().string())) {
            // A skipped folder is not entered, so none of its contents are walked.
            if (fs::is_directory(status))
                walk.disable_recursion_pending();
            continue;
        }
        // For example, source/pic/1.jpg is named "pic/1.jpg".
        const std::string name = path.lexically_relative(source).generic_string();
        if (fs::is_directory(status))
            items.push_back({path, name + "/", true, 0});
        else if (fs::is_regular_file(status))
            items.push_back({path, name, false, fs::file_size(path, error)});
    }
    std::sort(items.begin(), items.end(),
              [](const PackItem& a, const PackItem& b) { return a.name < b.name; });
    return items;
}

// Builds the list that is shown to the caller's check; no entry built here is marked as a symlink.
std::vector<ZipEntry> entries_of(const std::vector<PackItem>& items) {
    std::vector<ZipEntry> entries;
    for (const PackItem& item : items)
        entries.push_back({item.name, item.directory, false, item.size});
    return entries;
}

// Writes one item: a header with the file's time and Unix mode (0755 for folders, 0600 for files),
// then the file's bytes in chunks, advancing the reporter.
bool add_item(zipFile zip, const PackItem& item, PercentReporter& reporter) {
    zip_fileinfo info{};
    info.tmz_date = zip_time_of(item.path);
    const unsigned long mode = item.directory ? (S_IFDIR | 0755) : (S_IFREG | 0600);
    // The Unix mode goes in the upper 16 bits and the DOS directory bit in the low ones; a folder
    // gives (040755 << 16) | 0x10.
    info.external_fa = (mode << 16) | (item.directory ? kDosDirectory : 0);
    FileHandle in;
    if (!item.directory) {
        in.reset(std::fopen(item.path.c_str(), "rb"));
        if (!in)
            return false;
    }
    // Sizes from 0xffffffff up do not fit the plain 32-bit size fields, so they need ZIP64 ones.
    const int zip64 = item.size >= 0xffffffffull ? 1 : 0;
    // Folders are stored and files deflated; negative window bits select the raw deflate that ZIP
    // entries hold, without a zlib header.
    if (zipOpenNewFileInZip4_64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                item.directory ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                kMadeByUnix, kUtf8NameFlag, zip64) != ZIP_OK)
        return false;
    bool ok = true;
    if (in) {
        std::vector<char> buffer(kChunk);
        std::size_t read;
        while (ok && (read = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) {
            ok = zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(read)) == ZIP_OK;
            reporter.advance(read);
        }
        // fread returns 0 both at end of file and on an error, so ferror tells the two apart.
        ok = ok && !std::ferror(in.get());
    }
    // The entry is closed in every case before the result is judged.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

// Uses Qt's strict UTF-8 decoder: any invalid sequence sets its error state.
bool is_valid_utf8(const std::string& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(QByteArrayView(bytes.data(), bytes.size()));
    return !decoder.hasError();
}

// Names without the UTF-8 flag come from older writers: UTF-8 when they read as UTF-8, else
// GBK, as Windows writes them. "\" separators become "/".
std::string entry_name(const std::string& raw, unsigned long flag) {
    // A name without the flag whose bytes are not valid UTF-8 is converted from GBK.
    std::string name =
        (flag & kUtf8NameFlag) || is_valid_utf8(raw) ? raw : platform::gbk_to_utf8(raw);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// The file type is read from the Unix mode in the upper half of the external attributes.
bool is_symlink_mode(const unz_file_info64& info) {
    return ((info.external_fa >> 16) & S_IFMT) == S_IFLNK;
}

// The library leaves the sizes of a ZIP64 extra field unread on 64-bit systems.
void take_zip64_sizes(const std::string& extra, unz_file_info64& info) {
    std::uint64_t size = info.uncompressed_size;
    std::uint64_t packed = info.compressed_size;
    if (take_zip64_fields(extra, {&size, &packed})) {
        info.uncompressed_size = size;
        info.compressed_size = packed;
    }
}

// Fills `info` for the current entry and turns it into a ZipEntry. Both buffers start at 0xffff
// bytes, the largest a 16-bit length field allows, and are then cut to the lengths read.
std::optional<ZipEntry> current_entry(unzFile unzip, unz_file_info64& info) {
    std::string raw(0xffff, '\0');
    std::string extra(0xffff, '\0');
    if (unzGetCurrentFileInfo64(unzip, &info, raw.data(), static_cast<uLong>(raw.size()),
                                extra.data(), static_cast<uLong>(extra.size()), nullptr,
                                0) != UNZ_OK)
        return std::nullopt;
    raw.resize(info.size_filename);
    // The extra-field length is capped at the buffer's size.
    extra.resize(std::min<std::size_t>(info.size_file_extra, extra.size()));
    take_zip64_sizes(extra, info);
    ZipEntry entry;
    entry.name = entry_name(raw, info.flag);
    // A trailing '/' marks a folder; backslashes have already become '/'.
    entry.directory = !entry.name.empty() && entry.name.back() == '/';
    entry.symlink = is_symlink_mode(info);
    entry.size = info.uncompressed_size;
    return entry;
}

// Walks every entry; `visit` answers false to stop with a failure.
template <typename Visit> bool for_each_entry(unzFile unzip, Visit visit) {
    // Returns false on the first entry that cannot be read or that `visit` refuses. Returns true
    // only when the list ends normally.
    int rc = unzGoToFirstFile(unzip);
    while (rc == UNZ_OK) {
        unz_file_info64 info{};
        const auto entry = current_entry(unzip, info);
        if (!entry || !visit(*entry, info))
            return false;
        rc = unzGoToNextFile(unzip);
    }
    return rc == UNZ_END_OF_LIST_OF_FILE;
}

using WriteOut = std::function<bool(const char* bytes, std::size_t count)>;

// Reads min(64 KiB, left) bytes and subtracts them from `left`; a short read fails, so truncated
// data is never passed on as complete.
bool read_exactly(std::FILE* in, std::vector<char>& buffer, std::uint64_t& left) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, left));
    if (std::fread(buffer.data(), 1, count, in) != count)
        return false;
    left -= count;
    return true;
}

// Hands on the declared size of a stored entry's data, and not a byte more.
bool copy_stored(std::FILE* in, const unz_file_info64& info, const WriteOut& write_out) {
    // A stored entry must have equal packed and unpacked sizes, or it is rejected.
    if (info.compressed_size != info.uncompressed_size)
        return false;
    std::vector<char> buffer(kChunk);
    // For example, 150000 bytes go out as 65536, 65536 and 18928.
    for (std::uint64_t left = info.uncompressed_size; left > 0;) {
        const std::uint64_t before = left;
        if (!read_exactly(in, buffer, left) ||
            !write_out(buffer.data(), static_cast<std::size_t>(before - left)))
            return false;
    }
    return true;
}

// Inflates a deflated entry's data up to its declared size and stops there.
bool inflate_deflated(std::FILE* in, const unz_file_info64& info, const WriteOut& write_out) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    // inflateEnd runs on every return once inflateInit2 has succeeded.
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, inflateEnd);
    std::vector<char> input(kChunk), output(kChunk);
    std::uint64_t packed_left = info.compressed_size;
    std::uint64_t left = info.uncompressed_size;
    // Loops until the declared size has been produced. A stream that ends before then fails on the
    // next round.
    for (int rc = Z_OK; left > 0;) {
        if (rc == Z_STREAM_END)
            return false;
        if (stream.avail_in == 0) {
            const std::uint64_t before = packed_left;
            // Running out of packed bytes before the output is complete means the data is
            // truncated.
            if (packed_left == 0 || !read_exactly(in, input, packed_left))
                return false;
            stream.next_in = reinterpret_cast<Bytef*>(input.data());
            stream.avail_in = static_cast<uInt>(before - packed_left);
        }
        // Output room never exceeds what is left: with 1000 bytes to go, only 1000 bytes are
        // offered.
        const auto room = static_cast<uInt>(std::min<std::uint64_t>(kChunk, left));
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = room;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            return false;
        const std::size_t produced = room - stream.avail_out;
        if (!write_out(output.data(), produced))
            return false;
        left -= produced;
    }
    return true;
}

// The library checks the entry's local header and finds its data; the data itself is read
// here with the sizes of the directory, ZIP64 ones included, so that exactly the declared
// size is written and its CRC checked.
bool extract_file(unzFile unzip, std::FILE* archive, const fs::path& file,
                  const unz_file_info64& info, PercentReporter& reporter) {
    // Bit 0 of the general-purpose flag marks an encrypted entry, which is refused.
    constexpr unsigned long kEncrypted = 1;
    if ((info.flag & kEncrypted) || unzOpenCurrentFile(unzip) != UNZ_OK)
        return false;
    // Only the data offset is taken from minizip, after it has checked the local header; its read
    // is closed at once and the bytes are read through `archive`.
    const ZPOS64_T data = unzGetCurrentFileZStreamPos64(unzip);
    unzCloseCurrentFile(unzip);
    // The output is opened, truncating, only after make_owner_only_file succeeds for it.
    FileHandle out(platform::make_owner_only_file(file) ? std::fopen(file.c_str(), "wb") : nullptr);
    if (!out || fseeko(archive, static_cast<off_t>(data), SEEK_SET) != 0)
        return false;
    uLong crc = crc32(0, nullptr, 0);
    const WriteOut write_out = [&](const char* bytes, std::size_t count) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(count));
        reporter.advance(count);
        return std::fwrite(bytes, 1, count, out.get()) == count;
    };
    // Only stored (method 0) and deflated entries are extracted; any other method fails the entry.
    bool ok = info.compression_method == 0            ? copy_stored(archive, info, write_out)
              : info.compression_method == Z_DEFLATED ? inflate_deflated(archive, info, write_out)
                                                      : false;
    // Closing comes first so that a failed flush also fails the entry; the CRC covers exactly the
    // bytes handed to the file.
    ok = std::fclose(out.release()) == 0 && ok && crc == info.crc;
    if (ok)
        set_file_time(file, info.tmu_date);
    return ok;
}

} // namespace

// Accepts only relative names: not empty, no NUL, no leading '/', no drive prefix such as "C:",
// and no empty or ".." component. So "a//b" and "a/../b" fail, while "pic/1.jpg" and "pic/" pass.
bool is_safe_entry_name(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos || name.front() == '/' ||
        (name.size() >= 2 && name[1] == ':'))
        return false;
    const std::string path = name.back() == '/' ? name.substr(0, name.size() - 1) : name;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('/', start);
        const std::string component = path.substr(start, end - start);
        if (component.empty() || component == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// Returns kFailed when `source` is not a folder or when listing or writing fails, kRefused when
// `check` rejects the entry list, and kDone otherwise. The archive joins the left-out paths, so an
// archive inside `source` is not packed into itself.
int ZipFacility::pack(const fs::path& source, const fs::path& archive,
                      const std::vector<fs::path>& left_out, const ZipEntryCheck& check) const {
    std::error_code error;
    if (!fs::is_directory(source, error))
        return kFailed;
    std::vector<fs::path> skipped = left_out;
    skipped.push_back(archive);
    const auto items = items_to_pack(source, skipped);
    if (!items)
        return kFailed;
    if (check && !check(entries_of(*items)))
        return kRefused;
    // Progress counts file bytes only; folders add nothing.
    std::uint64_t total = 0;
    for (const PackItem& item : *items)
        total += item.size;
    PercentReporter reporter(pack_progress_, total);
    bool ok = true;
    {
        // The archive is created through make_owner_only_file first and then opened by minizip in
        // create mode.
        ZipHandle zip(platform::make_owner_only_file(archive)
                          ? zipOpen64(archive.c_str(), APPEND_STATUS_CREATE)
                          : nullptr);
        if (!zip)
            return kFailed;
        for (const PackItem& item : *items)
            if (!(ok = add_item(zip.get(), item, reporter)))
                break;
        // zipClose writes the central directory, so its failure fails the pack even when every
        // entry was written.
        ok = zipClose(zip.release(), nullptr) == ZIP_OK && ok;
    }
    // An empty tree writes no bytes, so one zero advance reports 100.
    if (ok && total == 0)
        reporter.advance(0);
    return ok ? kDone : kFailed;
}

// The archive must pass zip_records_agree before minizip reads it; any unreadable entry makes the
// whole result nullopt.
std::optional<std::vector<ZipEntry>> ZipFacility::read_directory(const fs::path& archive) {
    if (!zip_records_agree(archive))
        return std::nullopt;
    UnzipHandle unzip(unzOpen64(archive.c_str()));
    if (!unzip)
        return std::nullopt;
    std::vector<ZipEntry> entries;
    if (!for_each_entry(unzip.get(), [&](const ZipEntry& entry, const unz_file_info64&) {
            entries.push_back(entry);
            return true;
        }))
        return std::nullopt;
    return entries;
}

// Every name and symlink flag is checked before anything is written, so a bad entry fails the
// unpack before extraction starts. The archive is opened twice: by minizip for headers and as a
// FILE for data.
int ZipFacility::unpack(const fs::path& archive, const fs::path& target) const {
    const auto entries = read_directory(archive);
    if (!entries)
        return kFailed;
    std::uint64_t total = 0;
    for (const ZipEntry& entry : *entries) {
        if (!is_safe_entry_name(entry.name) || entry.symlink)
            return kFailed;
        total += entry.size;
    }
    UnzipHandle unzip(unzOpen64(archive.c_str()));
    FileHandle archive_file(std::fopen(archive.c_str(), "rb"));
    std::error_code error;
    // create_directories also returns false when the folder already exists; only a set error
    // counts as failure.
    if (!unzip || !archive_file || (!fs::create_directories(target, error) && error))
        return kFailed;
    PercentReporter reporter(unpack_progress_, total);
    const bool ok =
        for_each_entry(unzip.get(), [&](const ZipEntry& entry, const unz_file_info64& info) {
            // Entry names are normalised and joined to `target`, with '/' read as the separator.
            const fs::path path = target / fs::path(entry.name).lexically_normal();
            if (entry.directory)
                return fs::create_directories(path, error) || !error;
            if (!fs::create_directories(path.parent_path(), error) && error)
                return false;
            return extract_file(unzip.get(), archive_file.get(), path, info, reporter);
        });
    if (ok && total == 0)
        reporter.advance(0);
    return ok ? kDone : kFailed;
}

} // namespace database
