/*
 * Splits header and footer text at "|" and fits it to the table's width counted in GBK bytes.
 * Parts that fit are spread apart with blanks; otherwise the joined text is cut at a character
 * boundary.
 */
#include "printing/report_page_text.h"

#include "platform/gbk.h"

namespace printing {
namespace {

// The longest start of a UTF-8 text whose GBK length is at most `bytes`.
std::string gbk_prefix(const std::string& text, std::size_t bytes) {
    // Steps one UTF-8 character at a time (a lead byte plus its 10xxxxxx continuation bytes) and
    // stops before the character that would push the GBK length past the limit.
    std::size_t used = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t next = end + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        used += platform::gbk_length(std::string_view(text).substr(end, next - end));
        if (used > bytes)
            break;
        end = next;
    }
    return text.substr(0, end);
}

} // namespace

std::vector<std::string> split_header_parts(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t bar = text.find('|'); bar != std::string_view::npos;
         bar = text.find('|', start)) {
        parts.emplace_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    if (start < text.size())
        parts.emplace_back(text.substr(start));
    return parts;
}

PageText lay_out_page_text(const std::vector<std::string>& parts, int table_width) {
    // Rounds table_width / 17 to nearest: 170 gives (340 + 17) / 34 = 10, and 179 gives (358 + 17)
    // / 34 = 11.
    const std::size_t width_bytes = static_cast<std::size_t>((table_width * 2 + 17) / 34);
    std::string joined;
    for (const std::string& part : parts)
        joined += part;
    const std::size_t length = platform::gbk_length(joined);
    if (length >= width_bytes)
        return {gbk_prefix(joined, width_bytes), true};
    if (parts.size() < 2)
        return {joined, false};
    // The gap is counted in blanks of one GBK byte each, and integer division drops the rest: N of
    // 10 and parts "a", "b", "c" give gaps of 3, for 9 bytes in all.
    const std::string gap((width_bytes - length) / (parts.size() - 1), ' ');
    std::string text = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        text += gap + parts[i];
    return {text, false};
}

} // namespace printing
