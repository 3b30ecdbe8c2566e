#pragma once

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace database::testing {

inline constexpr unsigned long kUtf8Flag = 1u << 11;

// One entry of a hand-made archive, written as given: any name, flag, mode and method.
struct FixtureEntry {
    std::string name;
    std::string bytes;
    unsigned long flag = kUtf8Flag;
    unsigned long mode = S_IFREG | 0644;
    int method = Z_DEFLATED;
};

inline void write_zip_fixture(const std::filesystem::path& archive,
                              const std::vector<FixtureEntry>& entries) {
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    for (const FixtureEntry& entry : entries) {
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2014;
        info.tmz_date.tm_mday = 5;
        info.external_fa = entry.mode << 16;
        zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                entry.method, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, (3u << 8) | 20, entry.flag, 0);
        zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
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
