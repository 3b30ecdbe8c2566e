#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A scratch folder for the whole run of a benchmark program, removed when the program ends.
// ZORVIK_BENCH_FOLDER names a folder to use and keep instead, so that repeated runs reuse the
// large databases they filled.
class BenchFolder {
public:
    explicit BenchFolder(const char* prefix) {
        if (const char* kept = std::getenv("ZORVIK_BENCH_FOLDER")) {
            path_ = std::filesystem::path(kept) / prefix;
            std::filesystem::create_directories(path_);
            keep_ = true;
            return;
        }
        std::string pattern =
            (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    ~BenchFolder() {
        if (keep_)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    bool keep_ = false;
};
