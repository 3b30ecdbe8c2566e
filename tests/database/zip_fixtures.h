#pragma once

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace database::testing {

inline constexpr unsigned long kUtf8Flag = 1u << 11;

// One entry of a hand-made archive, written as given: any name, flag, mode and method.
// With `zeros` (whole MiB), the entry holds that many zero bytes instead of `bytes`, packed to a
// thousandth of that, as an archive made to fill a disk would.
struct FixtureEntry {
    std::string name;
    std::string bytes;
    unsigned long flag = kUtf8Flag;
    unsigned long mode = S_IFREG | 0644;
    int method = Z_DEFLATED;
    std::uint64_t zeros = 0;
};

// Deflated zeros, a MiB at a time: each MiB is a flushed piece of its own, so the pieces
// repeat, and an empty last block ends the stream.
struct DeflatedZeros {
    std::string mebibyte;
    std::string end;
    uLong mebibyte_crc;
};

inline const DeflatedZeros& deflated_zeros() {
    static const DeflatedZeros zeros = [] {
        DeflatedZeros made;
        const std::string input(1 << 20, '\0');
        z_stream stream{};
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL,
                     Z_DEFAULT_STRATEGY);
        const auto run = [&](const std::string& in, int flush) {
            std::string out(input.size(), '\0');
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
            stream.avail_in = static_cast<uInt>(in.size());
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            out.resize(out.size() - stream.avail_out);
            return out;
        };
        made.mebibyte = run(input, Z_FULL_FLUSH);
        made.end = run({}, Z_FINISH);
        deflateEnd(&stream);
        made.mebibyte_crc =
            crc32(0, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(input.size()));
        return made;
    }();
    return zeros;
}

// Writes `mebibytes` MiB of zeros as the raw deflated data of the open entry; their CRC.
inline uLong write_deflated_zeros(zipFile zip, std::uint64_t mebibytes) {
    const DeflatedZeros& zeros = deflated_zeros();
    uLong crc = 0;
    for (std::uint64_t m = 0; m < mebibytes; ++m) {
        zipWriteInFileInZip(zip, zeros.mebibyte.data(),
                            static_cast<unsigned>(zeros.mebibyte.size()));
        crc = crc32_combine(crc, zeros.mebibyte_crc, 1 << 20);
    }
    zipWriteInFileInZip(zip, zeros.end.data(), static_cast<unsigned>(zeros.end.size()));
    return crc;
}

inline void write_zip_fixture(const std::filesystem::path& archive,
                              const std::vector<FixtureEntry>& entries) {
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    for (const FixtureEntry& entry : entries) {
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2014;
        info.tmz_date.tm_mday = 5;
        info.external_fa = entry.mode << 16;
        const bool raw = entry.zeros > 0;
        zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                entry.method, Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, (3u << 8) | 20,
                                entry.flag, raw ? 1 : 0);
        if (raw) {
            const uLong crc = write_deflated_zeros(zip, entry.zeros >> 20);
            zipCloseFileInZipRaw64(zip, entry.zeros, crc);
            continue;
        }
        zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// Raw deflate of the bytes.
inline std::string deflated(const std::string& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL,
                 Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// An archive as a writer that streams it leaves: each entry's sizes and CRC follow its data
// in a ZIP64 data descriptor, and both headers say 0xffffffff and carry a ZIP64 extra field.
inline void
write_streamed_zip64_fixture(const std::filesystem::path& archive,
                             const std::vector<std::pair<std::string, std::string>>& files) {
    std::string out;
    const auto put = [&out](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    struct Written {
        std::uint64_t offset, crc, packed, size;
    };
    std::vector<Written> written;
    // Name length and the length of the ZIP64 extra field.
    const auto header_tail = [&](const std::string& name) {
        put(name.size(), 2);
        put(20, 2);
    };
    for (const auto& [name, bytes] : files) {
        const std::string packed = deflated(bytes);
        const std::uint64_t crc =
            crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
        written.push_back({out.size(), crc, packed.size(), bytes.size()});
        put(0x04034b50, 4);
        put(45, 2);
        put(0x0808, 2); // sizes follow the data; UTF-8 name
        put(8, 2);
        put(0, 2);
        put(0x21, 2);
        put(0, 4);
        put(0xffffffff, 4);
        put(0xffffffff, 4);
        header_tail(name);
        out += name;
        put(1, 2);
        put(16, 2);
        put(0, 8);
        put(0, 8);
        out += packed;
        put(0x08074b50, 4);
        put(crc, 4);
        put(packed.size(), 8);
        put(bytes.size(), 8);
    }
    const std::uint64_t directory = out.size();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i].first;
        put(0x02014b50, 4);
        put((3u << 8) | 45, 2);
        put(45, 2);
        put(0x0808, 2);
        put(8, 2);
        put(0, 2);
        put(0x21, 2);
        put(written[i].crc, 4);
        put(0xffffffff, 4);
        put(0xffffffff, 4);
        header_tail(name);
        put(0, 2); // comment
        put(0, 2); // disk
        put(0, 2); // internal attributes
        put(static_cast<std::uint64_t>(S_IFREG | 0644) << 16, 4);
        put(written[i].offset, 4);
        out += name;
        put(1, 2);
        put(16, 2);
        put(written[i].size, 8);
        put(written[i].packed, 8);
    }
    const std::uint64_t directory_size = out.size() - directory;
    put(0x06054b50, 4);
    put(0, 4);
    put(files.size(), 2);
    put(files.size(), 2);
    put(directory_size, 4);
    put(directory, 4);
    put(0, 2);
    std::FILE* file = std::fopen(archive.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
}

// The general-purpose flags of every entry, read from the central directory as stored.
inline std::vector<unsigned long> central_flags(const std::filesystem::path& archive) {
    std::vector<unsigned long> flags;
    unzFile unzip = unzOpen64(archive.c_str());
    for (int rc = unzGoToFirstFile(unzip); rc == UNZ_OK; rc = unzGoToNextFile(unzip)) {
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(unzip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        flags.push_back(info.flag);
    }
    unzClose(unzip);
    return flags;
}

// Standard output of a shell command.
inline std::string command_output(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

inline int command_status(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

inline std::string shell_quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

} // namespace database::testing
