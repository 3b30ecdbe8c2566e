#pragma once

#include <string>
#include <string_view>
#include <vector>

// Page headers and footers: typed with "|" between parts, spread over the table's width.

namespace printing {

// Every "|" ends a part (which may be empty); the text after the last "|" is a part only when
// it is not empty. "" has no parts, "|" one empty part.
std::vector<std::string> split_header_parts(std::string_view text);

struct PageText {
    std::string text;
    bool cut = false; // longer than the table is wide: cut to its first N bytes
};

// N = table_width / 17 (halves up) GBK bytes: parts shorter together than N are spread with
// blanks between them; longer ones are cut to N bytes, never halving a character.
PageText lay_out_page_text(const std::vector<std::string>& parts, int table_width);

} // namespace printing
