#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Code lists as plain GBK text files: nothing but the codes, no header, no type.

namespace generation {

enum class CodeSeparator : int { kSpace = 1, kLineBreak = 2 };

// The file's bytes: the codes in GBK with one separator (" " or CR LF) between neighbours and
// none after the last.
std::string code_list_bytes(const std::vector<std::string>& codes, CodeSeparator separator);

// The pieces of a file's bytes, up to the first NUL: split at every space when there is one,
// else at every CR LF. Pieces are kept exactly; a separator at the very end gives no empty last
// piece. The pieces stay GBK.
std::vector<std::string> code_list_pieces(std::string_view bytes);

// The pieces of a file, as UTF-8 texts; none when the file is missing, unreadable or empty.
std::vector<std::string> read_code_list(const std::filesystem::path& path);

} // namespace generation
