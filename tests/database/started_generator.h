#pragma once

#include "support/fault_injection.h"
#include "support/keyboard_user.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace database::testing {

// The font file that the generator writes beside itself once it has put the data folder in
// order at its start.
inline std::filesystem::path generator_font_file(const std::filesystem::path& program) {
    return program / "Ocrb10n.ttf";
}

// Starts the generator of a program copy as a user does, under the fault shim watching the
// program folder, and ends it once its start-up has put the data folder in order (or once the
// fault ended it). The font file goes first, so that every start writes it again. Message boxes
// go to `dialog_log`, which must lie outside the program folder.
inline test_support::FaultRun
start_generator(const std::filesystem::path& program, const std::filesystem::path& dialog_log,
                test_support::Fault fault = test_support::Fault::kNone, long at = 0) {
    const std::filesystem::path font = generator_font_file(program);
    std::error_code ignored;
    std::filesystem::remove(font, ignored);
    return test_support::run_with_fault(
        {(program / "zorvik").string()}, program, fault, at,
        {{"QT_QPA_PLATFORM", "offscreen"}, {"ZORVIK_DIALOG_LOG", dialog_log.string()}}, [font] {
            std::error_code error;
            return std::filesystem::exists(font, error);
        });
}

// Starts the generator of a program copy under the fault shim watching the program folder,
// with a user at its keyboard, and kills it once the user reports `word`: the program has then
// shown what the user waited for and is still running. Or the fault ends it before. The font
// file goes first, so that every run makes the same changes.
inline test_support::FaultRun
run_generator_until(const std::filesystem::path& program, const test_support::KeyboardUser& user,
                    const std::string& word, test_support::Environment added = {},
                    test_support::Fault fault = test_support::Fault::kNone, long at = 0) {
    std::error_code ignored;
    std::filesystem::remove(generator_font_file(program), ignored);
    const test_support::Environment env = user.environment();
    added.insert(added.end(), env.begin(), env.end());
    return test_support::run_with_fault({(program / "zorvik").string()}, program, fault, at, added,
                                        [&user, word] { return user.reported(word); });
}

} // namespace database::testing
