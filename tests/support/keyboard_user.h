#pragma once

#include "support/fault_injection.h"

#include <filesystem>
#include <string>
#include <vector>

// The tests' side of keyboard_user.cpp, a user preloaded into a real program who works on its
// windows with the mouse and the keyboard from a script, waiting before each step until the
// windows are ready for it, and who reads every message box and closes it with its default
// button. Windows are named by object name or by class name without namespace; controls by
// object name.

namespace test_support {

namespace user_steps {
// A left click on a button, or on the window itself when no control is named.
std::string click(const std::string& window, const std::string& control = {});
// The text typed into an edit box, over what the box held.
std::string type(const std::string& window, const std::string& edit, const std::string& text);
// The item of that text chosen in a combo box: a click opens its list, the arrow keys go to
// the item, Enter chooses it.
std::string choose(const std::string& window, const std::string& combo, const std::string& item);
// A click on a row (0-based) of a list.
std::string select(const std::string& window, const std::string& list, int row);
// A click on the tab of page `index` (0-based) of a tab control.
std::string page(const std::string& window, const std::string& tabs, int index);
// The list's context menu, and in it a click on the item of that text.
std::string menu(const std::string& window, const std::string& list, const std::string& item);
// Waits until the list has that many rows.
std::string rows(const std::string& window, const std::string& list, int count);
// Waits until a label of the window shows a text that holds `text`.
std::string shows(const std::string& window, const std::string& text);
// Waits until no window of that name is shown.
std::string closed(const std::string& window);
// Waits until a message box holding `text` has been shown (any box, for an empty text).
std::string saw(const std::string& text);
// The text typed into the password box once it opens, then Enter.
std::string password(const std::string& text);
// The path typed into the name box of the file or folder dialog once it opens, then Enter.
std::string choose_path(const std::string& path);
// Writes the word into the report.
std::string report(const std::string& word);
} // namespace user_steps

class KeyboardUser {
public:
    // The script and the report go into `folder`, which must lie outside any watched folder.
    KeyboardUser(const std::filesystem::path& folder, const std::vector<std::string>& steps);

    // What the program's environment needs for the user to work in it (the real dialogs
    // included: no dialog log).
    Environment environment() const;
    const std::filesystem::path& report_file() const { return report_; }
    // True once the report holds this line.
    bool reported(const std::string& line) const;
    // The texts of the message boxes shown, in order; line breaks as "\n".
    std::vector<std::string> box_texts() const;

private:
    std::vector<std::string> report_lines() const;

    std::filesystem::path script_;
    std::filesystem::path report_;
};

} // namespace test_support
