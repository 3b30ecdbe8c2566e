#include "installer/fuzz_targets.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

namespace {

// The fuzz seeds and every input kept from fuzzing, replayed in the normal build through
// both targets: read without failure, and installed as an installation must go.
TEST(PackageFuzzCorpus, EveryKeptInputIsReadAndInstalledAsItMust) {
    test_support::ScratchFolder scratch;
    // The installations write and sync many small files: in memory where the system has it.
    if (access("/dev/shm", W_OK) == 0)
        setenv("TMPDIR", "/dev/shm", 1);
    const std::filesystem::path installer = std::filesystem::path(TEST_SOURCE_DIR) / "installer";
    std::size_t replayed = 0;
    for (const char* corpus : {"fuzz_corpus", "install_fuzz_corpus"}) {
        for (const auto& entry : std::filesystem::directory_iterator(installer / corpus)) {
            SCOPED_TRACE(entry.path().string());
            const std::string bytes = test_support::read_file(entry.path());
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
            fuzz_package_reader(data, bytes.size());
            const char* problem = fuzz_installation(data, bytes.size());
            EXPECT_EQ(problem, nullptr) << problem;
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0u);
}

} // namespace
