/*
 * Builds BIFF8 records. Body appends little-endian fields to a record body. RecordWriter appends
 * each record with its 4-byte type-and-length header and can patch a u32 at a known offset
 * afterwards. write_shared_strings emits an SST record, splits it into CONTINUE records at
 * kMaxRecordBody, and follows it with an EXTSST record that holds the offset of every bucket's
 * first string.
 */
#include "platform/workbook/biff8_records.h"

#include "platform/workbook/utf16.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace workbook::biff8 {

Body& Body::u8(std::uint8_t v) {
    data_ += static_cast<char>(v);
    return *this;
}

Body& Body::u16(std::uint16_t v) {
    return u8(v & 0xFF).u8(v >> 8);
}

Body& Body::u32(std::uint32_t v) {
    return u16(v & 0xFFFF).u16(v >> 16);
}

// The double's bits are written low word first, matching Reader::f64.
Body& Body::f64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    return u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
}

Body& Body::bytes(std::string_view b) {
    data_ += b;
    return *this;
}

// short_unicode writes an 8-bit count and unicode a 16-bit one; both then write the flag byte and
// the characters.
Body& Body::short_unicode(std::u16string_view text) {
    u8(static_cast<std::uint8_t>(text.size()));
    characters(text);
    return *this;
}

Body& Body::unicode(std::u16string_view text) {
    u16(static_cast<std::uint16_t>(text.size()));
    characters(text);
    return *this;
}

// For example, "abc" becomes flag 00 followed by 61 62 63; any character of 0x100 or above makes
// every character take two bytes.
void Body::characters(std::u16string_view text) {
    const bool compressed = fits_compressed(text);
    u8(compressed ? 0 : 1);
    for (char16_t c : text)
        compressed ? u8(static_cast<std::uint8_t>(c)) : u16(c);
}

// Overwrites four bytes in place; the offset plus 4 must lie within the body.
void Body::patch_u32(std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        data_[offset + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

bool fits_compressed(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

// Returns the offset of the record header. The length is cut to 16 bits, so a body must stay
// within kMaxRecordBody.
std::size_t RecordWriter::add(std::uint16_t type, std::string_view body) {
    const std::size_t at = stream_.size();
    const auto length = static_cast<std::uint16_t>(body.size());
    const char header[4] = {static_cast<char>(type & 0xFF), static_cast<char>(type >> 8),
                            static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)};
    stream_.append(header, 4);
    stream_ += body;
    return at;
}

void RecordWriter::patch_u32(std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        stream_[offset + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

namespace {

constexpr std::size_t kStringHeader = 3; // character count and flags
constexpr std::size_t kRecordHeader = 4;

// Strings per EXTSST bucket: at most 128 buckets, at least 8 strings each.
std::size_t strings_per_bucket(std::size_t count) {
    return std::max<std::size_t>(8, count / 128 + 1);
}

struct Bucket {
    std::uint32_t stream_offset;
    std::uint16_t record_offset;
};

class SstWriter {
public:
    SstWriter(RecordWriter& out, std::uint32_t total, std::uint32_t unique) : out_(out) {
        body_.u32(total).u32(unique);
    }

    // A string's 3-byte header and its first character must fit in the current record, otherwise a
    // new record starts, so the header is never split. A bucket entry holds the string's absolute
    // stream offset and its offset counted from its own record's header.
    void add(std::u16string_view text, bool bucket_start) {
        const bool compressed = fits_compressed(text);
        const std::size_t char_size = compressed ? 1 : 2;
        if (room() < kStringHeader + (text.empty() ? 0 : char_size))
            flush();
        if (bucket_start)
            buckets_.push_back(
                {static_cast<std::uint32_t>(out_.position() + kRecordHeader + body_.size()),
                 static_cast<std::uint16_t>(kRecordHeader + body_.size())});
        body_.u16(static_cast<std::uint16_t>(text.size())).u8(compressed ? 0 : 1);
        std::size_t next = 0;
        // When the record fills up mid-string, the continuation starts with the flag byte again,
        // as Reader::unicode expects. For example, 5 free bytes hold 2 two-byte characters.
        while (next < text.size()) {
            std::size_t fitting = room() / char_size;
            if (fitting == 0) {
                flush();
                body_.u8(compressed ? 0 : 1);
                fitting = room() / char_size;
            }
            const std::size_t end = std::min(text.size(), next + fitting);
            for (; next < end; ++next)
                compressed ? body_.u8(static_cast<std::uint8_t>(text[next]))
                           : body_.u16(text[next]);
        }
    }

    // EXTSST holds the strings per bucket, then for each bucket a u32 stream offset, a u16 record
    // offset and a zero u16.
    void finish(std::size_t per_bucket) {
        flush();
        Body ext;
        ext.u16(static_cast<std::uint16_t>(per_bucket));
        for (const Bucket& b : buckets_)
            ext.u32(b.stream_offset).u16(b.record_offset).u16(0);
        out_.add(kExtSst, ext.data());
    }

private:
    std::size_t room() const { return kMaxRecordBody - body_.size(); }
    void flush() {
        // The first record written is the SST; every later one is a CONTINUE.
        out_.add(first_ ? kSst : kContinue, body_.data());
        first_ = false;
        body_ = Body();
    }

    RecordWriter& out_;
    Body body_;
    bool first_ = true;
    std::vector<Bucket> buckets_;
};

} // namespace

// A bucket starts at every per_bucket-th string, counting from string 0.
void write_shared_strings(RecordWriter& out, const std::vector<std::string_view>& utf8_strings,
                          std::uint32_t total_references) {
    SstWriter sst(out, total_references, static_cast<std::uint32_t>(utf8_strings.size()));
    const std::size_t per_bucket = strings_per_bucket(utf8_strings.size());
    for (std::size_t i = 0; i < utf8_strings.size(); ++i)
        sst.add(utf8_to_utf16(utf8_strings[i]), i % per_bucket == 0);
    sst.finish(per_bucket);
}

} // namespace workbook::biff8
