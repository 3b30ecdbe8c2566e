/*
 * Checks that a ZIP archive's end record, central directory and local headers describe the same
 * entries. directory_place scans back from the end of the file for the end record and, when a
 * ZIP64 locator precedes it, takes the ZIP64 end record instead. directory_entries parses the
 * whole directory read into memory, and take_zip64_fields fills in the 64-bit values.
 * local_record_end then follows each entry to its local header and data descriptor to find where
 * its record ends. zip_records_agree sorts those records to rule out overlaps. All file access
 * goes through ArchiveReader, whose reads are bounds-checked against the size found when the file
 * was opened.
 */
#include "database/zip_records.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace database {
namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kEndRecord = 0x06054b50;
constexpr std::uint32_t kZip64EndRecord = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint32_t kDataDescriptor = 0x08074b50;
constexpr std::uint16_t kZip64ExtraField = 1;
// A 32-bit size or offset holding this marker means the real value sits in the ZIP64 extra field.
constexpr std::uint32_t kInZip64Field = 0xffffffff;
constexpr std::uint16_t kEncrypted = 1;
constexpr std::uint16_t kSizesFollowData = 1 << 3;
// The end record is 22 fixed bytes plus a comment of at most 65535 bytes, so it must start within
// the file's last 22 + 65535 bytes.
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kLongestComment = 0xffff;
// No backup's directory comes near this; a larger one is not read into memory.
constexpr std::uint64_t kLargestDirectory = std::uint64_t{256} << 20;

// The little-endian field of `size` bytes at `at`.
std::uint64_t field(const std::string& bytes, std::size_t at, int size) {
    // Bytes are taken from the last one down, each shifted up a byte: bytes 01 02 with size 2 give
    // 0x0201 = 513. The caller must keep at + size within the string, since nothing here checks
    // it.
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// std::unique_ptr never calls its deleter on a null pointer, so a failed fopen needs no special
// case here.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class ArchiveReader {
public:
    explicit ArchiveReader(const std::filesystem::path& archive)
        : file_(std::fopen(archive.c_str(), "rb")) {
        // size_ stays 0 when opening or seeking fails, and read also refuses a missing file, so
        // every later read fails.
        if (file_ && fseeko(file_.get(), 0, SEEK_END) == 0)
            size_ = static_cast<std::uint64_t>(ftello(file_.get()));
    }
    std::uint64_t size() const { return size_; }
    // `count` bytes from `offset`, all of them within the file.
    std::optional<std::string> read(std::uint64_t offset, std::uint64_t count) const {
        // The check is written as count > size_ - offset rather than offset + count > size_, so it
        // cannot wrap. For size 100, offset 90 and count 20: 20 > 10, so nothing is read.
        if (!file_ || offset > size_ || count > size_ - offset)
            return std::nullopt;
        std::string bytes(static_cast<std::size_t>(count), '\0');
        // The reader seeks before every read because callers jump between directory, headers and
        // descriptors. A short fread counts as failure.
        if (fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0 ||
            std::fread(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
            return std::nullopt;
        return bytes;
    }

private:
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::uint64_t size_ = 0;
};

// Where the directory lies and how many entries it holds, by the end record.
struct DirectoryPlace {
    // The number of entries in the directory.
    std::uint64_t entries = 0;
    // The directory's first byte, as an absolute offset.
    std::uint64_t start = 0;
    // The directory's length in bytes.
    std::uint64_t size = 0;
    std::uint64_t end = 0; // where the records after it begin
};

// A 16- or 32-bit field of the end record agrees with its ZIP64 form unless it defers to it.
bool defers_or_equals(std::uint64_t narrow, std::uint64_t marker, std::uint64_t wide) {
    // With marker 0xffff, a narrow value of 0xffff accepts any wide value; a narrow 5 accepts only
    // a wide 5.
    return narrow == marker || narrow == wide;
}

std::optional<DirectoryPlace> zip64_place(const ArchiveReader& reader, std::uint64_t locator,
                                          const DirectoryPlace& narrow) {
    // The 20-byte locator holds a signature, a disk number that must be 0, the 8-byte offset of
    // the ZIP64 end record, and a disk total that must be 1.
    const auto located = reader.read(locator, 20);
    if (!located || field(*located, 0, 4) != kZip64Locator || field(*located, 4, 4) != 0 ||
        field(*located, 16, 4) != 1)
        return std::nullopt;
    const std::uint64_t at = field(*located, 8, 8);
    // The ZIP64 end record has its disk numbers at 16 and 20, which must be 0, and its entry
    // counts at 24 and 32, which must match. Its size field at 4 counts the bytes after the first
    // 12, so at + 12 + size must land exactly on the locator.
    const auto record = reader.read(at, 56);
    if (!record || field(*record, 0, 4) != kZip64EndRecord || field(*record, 16, 4) != 0 ||
        field(*record, 20, 4) != 0 || field(*record, 24, 8) != field(*record, 32, 8) ||
        at + 12 + field(*record, 4, 8) != locator)
        return std::nullopt;
    // The entry count is read at 32, the start at 48 and the size at 40. end is the ZIP64 record
    // itself, so the directory must end where that record begins.
    DirectoryPlace place{field(*record, 32, 8), field(*record, 48, 8), field(*record, 40, 8), at};
    // Values in the narrow end record must either equal their ZIP64 forms or hold the marker that
    // defers to them.
    if (!defers_or_equals(narrow.entries, 0xffff, place.entries) ||
        !defers_or_equals(narrow.size, kInZip64Field, place.size) ||
        !defers_or_equals(narrow.start, kInZip64Field, place.start))
        return std::nullopt;
    return place;
}

// The end record is the one whose comment ends the file.
std::optional<DirectoryPlace> directory_place(const ArchiveReader& reader) {
    if (reader.size() < kEndRecordSize)
        return std::nullopt;
    // If the file is shorter than the largest possible tail, the whole file is read.
    const std::uint64_t tail_size =
        std::min<std::uint64_t>(reader.size(), kEndRecordSize + kLongestComment);
    const auto tail = reader.read(reader.size() - tail_size, tail_size);
    if (!tail)
        return std::nullopt;
    // Candidates run from the last place where 22 bytes fit down to 0. In a 100-byte tail, that is
    // 78 down to 0. The post-decrement in the condition also stops the loop at 0.
    for (std::size_t at = tail->size() - kEndRecordSize + 1; at-- > 0;) {
        // A signature counts only if its own comment length reaches exactly the end of the file. A
        // signature-like run inside a comment is skipped this way, and the match nearest the end
        // wins.
        if (field(*tail, at, 4) != kEndRecord ||
            at + kEndRecordSize + field(*tail, at + 20, 2) != tail->size())
            continue;
        // Disk numbers at 4 and 6 must be 0, and the two entry counts at 8 and 10 must match.
        // Anything else rejects the whole archive rather than trying an earlier candidate.
        if (field(*tail, at + 4, 2) != 0 || field(*tail, at + 6, 2) != 0 ||
            field(*tail, at + 8, 2) != field(*tail, at + 10, 2))
            return std::nullopt;
        // The tail's offset into the file plus the position within it gives the end record's
        // absolute offset.
        const std::uint64_t end = reader.size() - tail_size + at;
        const DirectoryPlace narrow{field(*tail, at + 10, 2), field(*tail, at + 16, 4),
                                    field(*tail, at + 12, 4), end};
        // The ZIP64 locator, when present, takes the 20 bytes just before the end record. Once its
        // signature is there, an invalid ZIP64 record rejects the archive; the code never falls
        // back to the narrow values.
        if (end >= 20) {
            const auto locator = reader.read(end - 20, 4);
            if (locator && field(*locator, 0, 4) == kZip64Locator)
                return zip64_place(reader, end - 20, narrow);
        }
        return narrow;
    }
    return std::nullopt;
}

// One central directory entry. packed is the compressed size, size the uncompressed one, and
// offset the position of the local header.
struct Entry {
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t packed = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    std::string name;
};

std::optional<std::vector<Entry>> directory_entries(const std::string& directory,
                                                    std::uint64_t count) {
    std::vector<Entry> entries;
    std::size_t at = 0;
    while (at < directory.size()) {
        // Before each entry, the check catches a short remainder, a wrong signature, or an entry
        // beyond the counted number as soon as it starts.
        if (at + 46 > directory.size() || field(directory, at, 4) != kDirectoryEntry ||
            entries.size() == count)
            return std::nullopt;
        Entry entry;
        entry.flags = static_cast<std::uint16_t>(field(directory, at + 8, 2));
        entry.method = static_cast<std::uint16_t>(field(directory, at + 10, 2));
        entry.crc = static_cast<std::uint32_t>(field(directory, at + 16, 4));
        entry.packed = field(directory, at + 20, 4);
        entry.size = field(directory, at + 24, 4);
        entry.offset = field(directory, at + 42, 4);
        // The name, extra and comment lengths sit at 28, 30 and 32. next is where the following
        // entry must begin.
        const std::size_t name_length = field(directory, at + 28, 2);
        const std::size_t extra_length = field(directory, at + 30, 2);
        const std::size_t next =
            at + 46 + name_length + extra_length + field(directory, at + 32, 2);
        if (next > directory.size())
            return std::nullopt;
        entry.name = directory.substr(at + 46, name_length);
        // The entry's starting disk at 34 must be 0. ZIP64 values are requested in the format's
        // order: uncompressed size, compressed size, offset.
        if (field(directory, at + 34, 2) != 0 ||
            !take_zip64_fields(directory.substr(at + 46 + name_length, extra_length),
                               {&entry.size, &entry.packed, &entry.offset}))
            return std::nullopt;
        entries.push_back(std::move(entry));
        at = next;
    }
    // Fewer entries than counted also rejects. An empty directory with a count of 0 gives an empty
    // list.
    if (entries.size() != count)
        return std::nullopt;
    return entries;
}

// A local header's value: the directory's, or, where sizes follow the data, zero.
bool local_value_agrees(std::uint64_t local, std::uint64_t directory, bool sizes_follow) {
    // With sizes following the data, a local size of 0 passes against a directory size of 1234,
    // while a local 5 fails either way.
    return local == directory || (sizes_follow && local == 0);
}

// The descriptor after the data: an optional signature, the CRC and both sizes, of 4 or 8
// bytes each. Its length when it holds the directory's values.
std::optional<std::uint64_t> descriptor_length(const ArchiveReader& reader, std::uint64_t at,
                                               const Entry& entry) {
    // At most 24 bytes are read, fewer near the end of the file; the caller has already checked
    // that at is within it.
    const auto bytes = reader.read(at, std::min<std::uint64_t>(24, reader.size() - at));
    if (!bytes)
        return std::nullopt;
    // Four layouts are tried, signature first and 8-byte sizes first: 4+4+16 = 24, 4+4+8 = 16,
    // 0+4+16 = 20 and 0+4+8 = 12 bytes. The first layout whose CRC and sizes match gives the
    // length.
    for (const std::size_t signature : {4, 0})
        for (const int width : {8, 4}) {
            const std::size_t length = signature + 4 + 2 * static_cast<std::size_t>(width);
            // A layout is skipped when too few bytes remain or when it expects the signature and
            // the signature is absent.
            if (length > bytes->size() || (signature && field(*bytes, 0, 4) != kDataDescriptor))
                continue;
            if (field(*bytes, signature, 4) == entry.crc &&
                field(*bytes, signature + 4, width) == entry.packed &&
                field(*bytes, signature + 4 + width, width) == entry.size)
                return length;
        }
    return std::nullopt;
}

// The end of the entry's local record (header, data, descriptor) when its header agrees.
std::optional<std::uint64_t> local_record_end(const ArchiveReader& reader, const Entry& entry) {
    // The local header's fixed part is 30 bytes. Its name length sits at 26 and its extra length
    // at 28, and both may differ from the directory's.
    const auto header = reader.read(entry.offset, 30);
    if (!header || field(*header, 0, 4) != kLocalHeader)
        return std::nullopt;
    const std::size_t name_length = field(*header, 26, 2);
    const std::size_t extra_length = field(*header, 28, 2);
    const auto names = reader.read(entry.offset + 30, name_length + extra_length);
    const auto flags = static_cast<std::uint16_t>(field(*header, 6, 2));
    const bool sizes_follow = (entry.flags & kSizesFollowData) != 0;
    // The name must equal the directory's byte for byte, the encryption and sizes-follow bits must
    // match, and the method at 8 must match.
    if (!names || names->substr(0, name_length) != entry.name ||
        (flags & (kEncrypted | kSizesFollowData)) !=
            (entry.flags & (kEncrypted | kSizesFollowData)) ||
        field(*header, 8, 2) != entry.method)
        return std::nullopt;
    // The uncompressed size is at 22, the compressed size at 18 and the CRC at 14. The local ZIP64
    // field lists sizes only, in that order.
    std::uint64_t size = field(*header, 22, 4);
    std::uint64_t packed = field(*header, 18, 4);
    if (!take_zip64_fields(names->substr(name_length), {&size, &packed}) ||
        !local_value_agrees(field(*header, 14, 4), entry.crc, sizes_follow) ||
        !local_value_agrees(size, entry.size, sizes_follow) ||
        !local_value_agrees(packed, entry.packed, sizes_follow))
        return std::nullopt;
    // The data ends after the local header's own name and extra and the directory's compressed
    // size. With offset 0, a 9-byte name, no extra and 100 packed bytes, that is 139.
    const std::uint64_t data_end = entry.offset + 30 + name_length + extra_length + entry.packed;
    // data_end < entry.offset catches a sum that wrapped past 2^64.
    if (data_end < entry.offset || data_end > reader.size())
        return std::nullopt;
    if (!sizes_follow)
        return data_end;
    const auto descriptor = descriptor_length(reader, data_end, entry);
    if (!descriptor)
        return std::nullopt;
    return data_end + *descriptor;
}

} // namespace

bool take_zip64_fields(const std::string& extra, std::initializer_list<std::uint64_t*> fields) {
    // Only the fields holding the marker are collected, in the given order, because the ZIP64
    // field lists values just for those fields. If size holds the marker and packed holds 500, the
    // first 8 bytes of the ZIP64 data become size.
    std::vector<std::uint64_t*> deferring;
    for (std::uint64_t* value : fields)
        if (*value == kInZip64Field)
            deferring.push_back(value);
    // The extra data is a series of blocks, each a 2-byte id, a 2-byte length and its data. The
    // walk returns at the first ZIP64 block, and a trailing remainder under 4 bytes is ignored.
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::size_t length = field(extra, at + 2, 2);
        if (at + 4 + length > extra.size())
            return false;
        if (field(extra, at, 2) == kZip64ExtraField) {
            std::size_t value = at + 4;
            for (std::uint64_t* deferred : deferring) {
                // Each deferred value needs 8 more bytes within the block. Bytes left over after
                // the last deferred value are ignored.
                if (value + 8 > at + 4 + length)
                    return false;
                *deferred = field(extra, value, 8);
                value += 8;
            }
            return true;
        }
        at += 4 + length;
    }
    // Without a ZIP64 block, the call succeeds only if no field needed one.
    return deferring.empty();
}

bool zip_records_agree(const std::filesystem::path& archive) {
    const ArchiveReader reader(archive);
    const auto place = directory_place(reader);
    // Checking start > end first keeps end - start from wrapping. The directory must then fill
    // exactly the room up to the end record, and it is capped before being read into memory.
    if (!place || place->size > kLargestDirectory || place->start > place->end ||
        place->end - place->start != place->size)
        return false;
    const auto directory = reader.read(place->start, place->size);
    const auto entries = directory ? directory_entries(*directory, place->entries) : std::nullopt;
    if (!entries)
        return false;
    // Each pair holds where an entry's local record starts and where it ends.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> records;
    for (const Entry& entry : *entries) {
        const auto end = local_record_end(reader, entry);
        if (!end)
            return false;
        records.emplace_back(entry.offset, *end);
    }
    // After sorting by offset, each record must end by the next one's start, and the last must end
    // by the directory's start. Records (0,139) and (139,300) with the directory at 300 pass. Two
    // entries sharing an offset always fail, since every record ends at least 30 bytes past its
    // start.
    std::sort(records.begin(), records.end());
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].second > (i + 1 < records.size() ? records[i + 1].first : place->start))
            return false;
    return true;
}

} // namespace database
