#include <gtest/gtest.h>

#include "support/scratch_folder.h"

#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The fuzz seeds and every crash input kept from fuzzing, replayed in the normal build.
TEST(PackageFuzzCorpus, EveryKeptInputIsReadWithoutFailure) {
    const std::filesystem::path corpus =
        std::filesystem::path(TEST_SOURCE_DIR) / "installer" / "fuzz_corpus";
    std::size_t replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string bytes = test_support::read_file(entry.path());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    EXPECT_GT(replayed, 0u);
}

} // namespace
