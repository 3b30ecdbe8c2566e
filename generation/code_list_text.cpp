/*
 * Writes code lists as GBK text with one separator between codes, and splits such text back into
 * codes. Joining happens in UTF-8 before a single conversion to GBK, while reading converts each
 * piece separately.
 */
#include "generation/code_list_text.h"

#include "platform/gbk.h"

#include <fstream>
#include <iterator>

namespace generation {
namespace {

std::string_view separator_text(CodeSeparator separator) {
    return separator == CodeSeparator::kSpace ? " " : "\r\n";
}

} // namespace

std::string code_list_bytes(const std::vector<std::string>& codes, CodeSeparator separator) {
    std::string text;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i > 0)
            text += separator_text(separator);
        text += codes[i];
    }
    return platform::utf8_to_gbk(text);
}

std::vector<std::string> code_list_pieces(std::string_view bytes) {
    // Without a NUL, find returns npos and substr keeps everything.
    bytes = bytes.substr(0, bytes.find('\0'));
    // A single space anywhere makes the whole text split at spaces, and any CR LF then stays
    // inside the pieces.
    const std::string_view separator = bytes.find(' ') != std::string_view::npos ? " " : "\r\n";
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Consecutive separators give empty pieces. A trailing separator leaves start at the end, so
    // no empty last piece follows. "a b " gives "a" and "b".
    while (start < bytes.size()) {
        const std::size_t end = bytes.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.emplace_back(bytes.substr(start));
            break;
        }
        pieces.emplace_back(bytes.substr(start, end - start));
        start = end + separator.size();
    }
    return pieces;
}

std::vector<std::string> read_code_list(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as no bytes, which gives no pieces.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> pieces = code_list_pieces(bytes);
    for (std::string& piece : pieces)
        piece = platform::gbk_to_utf8(piece);
    return pieces;
}

} // namespace generation
