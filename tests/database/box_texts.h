#pragma once

#include "platform/scripted_dialog_host.h"

#include <string>
#include <vector>

namespace database::testing {

// The texts of the boxes shown so far, each followed by "|" and its style when asked for, and
// forgets them.
inline std::vector<std::string> take_box_texts(platform::ScriptedDialogHost& host,
                                               bool with_style = false) {
    std::vector<std::string> texts;
    for (const platform::ShownBox& box : host.boxes)
        texts.push_back(with_style ? box.text + "|" + std::to_string(box.style) : box.text);
    host.boxes.clear();
    return texts;
}

} // namespace database::testing
