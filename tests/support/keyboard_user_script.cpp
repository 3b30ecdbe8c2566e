/*
 * Builds the tab-separated step lines of a script that a preloaded library plays into a program
 * under test, and writes them to a file in a given folder. It also hands the program an
 * environment that points it at that script and at a report file, and reads back what the report
 * holds. Both paths are fixed when the KeyboardUser is built. The report is emptied then, so
 * report_lines, reported and box_texts see only what a program started afterwards writes.
 */
#include "support/keyboard_user.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>

namespace test_support {
namespace {

// Puts one tab between fields. Every caller passes a non-empty word first, so a later field that
// is empty still keeps its place: {"saw", ""} gives "saw\t".
std::string step(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& field : fields)
        line += (line.empty() ? "" : "\t") + field;
    return line;
}

} // namespace

namespace user_steps {
std::string click(const std::string& window, const std::string& control) {
    return step({"click", window, control});
}
std::string type(const std::string& window, const std::string& edit, const std::string& text) {
    return step({"type", window, edit, text});
}
std::string choose(const std::string& window, const std::string& combo, const std::string& item) {
    return step({"choose", window, combo, item});
}
std::string select(const std::string& window, const std::string& list, int row) {
    return step({"select", window, list, std::to_string(row)});
}
std::string page(const std::string& window, const std::string& tabs, int index) {
    return step({"page", window, tabs, std::to_string(index)});
}
std::string menu(const std::string& window, const std::string& list, const std::string& item) {
    return step({"menu", window, list, item});
}
std::string rows(const std::string& window, const std::string& list, int count) {
    return step({"rows", window, list, std::to_string(count)});
}
std::string shows(const std::string& window, const std::string& text) {
    return step({"shows", window, text});
}
std::string closed(const std::string& window) {
    return step({"closed", window});
}
std::string saw(const std::string& text) {
    return step({"saw", text});
}
std::string password(const std::string& text) {
    return step({"password", text});
}
// The step word written is "folder".
std::string choose_path(const std::string& path) {
    return step({"folder", path});
}
std::string report(const std::string& word) {
    return step({"report", word});
}
} // namespace user_steps

KeyboardUser::KeyboardUser(const std::filesystem::path& folder,
                           const std::vector<std::string>& steps)
    : script_(folder / "user-script.txt"), report_(folder / "user-report.txt") {
    std::filesystem::create_directories(folder);
    // Truncation drops any script left in the same folder by an earlier user. Each step goes on a
    // line of its own.
    std::ofstream script(script_, std::ios::trunc);
    for (const std::string& line : steps)
        script << line << '\n';
    std::ofstream(report_, std::ios::trunc);
}

Environment KeyboardUser::environment() const {
    // The sanitizers' runtime would refuse a library loaded before it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Any existing ASAN_OPTIONS are kept, and the two settings are appended after a colon, so an
    // unset or empty value gives a leading colon.
    return {{"LD_PRELOAD", KEYBOARD_USER_LIBRARY},
            {"ASAN_OPTIONS",
             std::string(asan ? asan : "") + ":verify_asan_link_order=0:detect_leaks=0"},
            {"KEYBOARD_USER_SCRIPT", script_.string()},
            {"KEYBOARD_USER_REPORT", report_.string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"ZORVIK_DIALOG_LOG", ""}};
}

std::vector<std::string> KeyboardUser::report_lines() const {
    std::vector<std::string> lines;
    std::ifstream in(report_);
    // A report that does not exist yet reads as no lines. The file is read afresh on every call.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool KeyboardUser::reported(const std::string& line) const {
    const std::vector<std::string> lines = report_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> KeyboardUser::box_texts() const {
    std::vector<std::string> texts;
    for (const std::string& line : report_lines())
        if (line.rfind("box\t", 0) == 0) {
            const std::size_t text = line.find('\t', 4);
            texts.push_back(text == std::string::npos ? std::string() : line.substr(text + 1));
        }
    return texts;
}

} // namespace test_support
