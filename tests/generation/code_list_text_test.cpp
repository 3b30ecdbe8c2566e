/*
 * Checks both conversions between a list of codes and text-file bytes. code_list_bytes joins the
 * codes with one space or one CR LF and encodes them; the last row expects GBK bytes for Chinese
 * text. code_list_pieces splits bytes back into pieces. A space anywhere makes spaces the
 * separator; otherwise CR LF is, while a bare LF separates nothing. A NUL ends the text, and only
 * one final empty piece is dropped.
 */
#include "generation/code_list_text.h"

#include <gtest/gtest.h>

#include <array>

namespace generation {
namespace {

using namespace std::string_literals;

TEST(CodeListText, OneSeparatorBetweenCodesAndNoneAfterTheLast) {
    const std::vector<std::string> three{"6901234567892", "6901234567908", "6901234567915"};
    const std::string spaced = code_list_bytes(three, CodeSeparator::kSpace);
    const std::string lined = code_list_bytes(three, CodeSeparator::kLineBreak);
    EXPECT_EQ(spaced, "6901234567892 6901234567908 6901234567915");
    // 41 is three 13-digit codes plus two one-byte spaces; the line-broken form is 43 because each
    // CR LF adds two bytes.
    EXPECT_EQ(spaced.size(), 41u);
    EXPECT_EQ(lined, "6901234567892\r\n6901234567908\r\n6901234567915");
    EXPECT_EQ(lined.size(), 43u);
    EXPECT_EQ(code_list_bytes({"6901234567892"}, CodeSeparator::kLineBreak), "6901234567892");
    // Two empty codes still get the one separator between them, so the result is a lone space.
    EXPECT_EQ(code_list_bytes({"", ""}, CodeSeparator::kSpace), " ");
    EXPECT_EQ(code_list_bytes({"编码"}, CodeSeparator::kSpace), "\xB1\xE0\xC2\xEB"); // GBK
}

struct PiecesCase {
    std::string bytes;
    std::vector<std::string> pieces;
    const char* note;
};

// Rows 7 and 8 use the s literal so the embedded NUL stays inside the string.
const std::array<PiecesCase, 11> kPiecesCases{{
    /* 0*/ {"6901234567892 6901234567908", {"6901234567892", "6901234567908"}, "space"},
    /* 1*/
    {"6901234567892\r\n6901234567908\r\n",
     {"6901234567892", "6901234567908"},
     "no empty last piece"},
    /* 2*/ {"69012\r\n34567 892\r\n", {"69012\r\n34567", "892\r\n"}, "a space wins over CR LF"},
    /* 3*/ {"6901234567892\n6901234567908\n", {"6901234567892\n6901234567908\n"}, "bare LF"},
    /* 4*/ {"a  b", {"a", "", "b"}, "adjacent separators"},
    /* 5*/ {" a", {"", "a"}, "leading separator"},
    /* 6*/ {"a\r\n\r\n", {"a", ""}, "only the very last piece is dropped"},
    /* 7*/ {"a b\0c d"s, {"a", "b"}, "NUL ends the text"},
    /* 8*/ {"\0a b"s, {}, "NUL first"},
    /* 9*/ {"", {}, "empty"},
    /*10*/ {" 6901234567892 ", {"", "6901234567892"}, "pieces are not trimmed"},
}};

TEST(CodeListText, ReadingSplitsAtSpacesOrElseAtLineBreaks) {
    for (std::size_t i = 0; i < kPiecesCases.size(); ++i)
        EXPECT_EQ(code_list_pieces(kPiecesCases[i].bytes), kPiecesCases[i].pieces)
            << "row " << i << ": " << kPiecesCases[i].note;
}

} // namespace
} // namespace generation
