/*
 * Checks the text helpers behind the report builder: number formatting and reading, splitting and
 * spreading page header texts, and turning formula column references into row values. The page
 * text cases follow one rule: a table W wide holds N = W / 17 bytes, with a Chinese character
 * counting two, so 85 gives 5 and 1700 gives 100. Formula substitution reads values from row 4 of
 * a grid whose column titles are in row 3.
 */
#include "printing/report_formulas.h"
#include "printing/report_numbers.h"
#include "printing/report_page_text.h"

#include <gtest/gtest.h>

#include <array>

namespace printing {
namespace {

// Halves round away from zero and negative decimals round to tens or thousands. Grouping is
// applied after rounding, as 999.5 to 1,000 shows.
TEST(ReportNumbers, FormatsByDecimalTextWithHalvesAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        bool thousands;
        const char* expected;
    };
    static const std::array<Case, 14> kCases{{
        /* 0*/ {1.005, 2, false, "1.01"}, // binary 1.00499..., decimal text 1.005
        /* 1*/ {2.5, 0, false, "3"},
        /* 2*/ {-2.5, 0, false, "-3"},
        /* 3*/ {37.5, -1, false, "40"},
        /* 4*/ {37.5, 2, false, "37.50"},
        /* 5*/ {37.5, 0, false, "38"},
        /* 6*/ {1234567.5, 2, true, "1,234,567.50"},
        /* 7*/ {-1234.5, 0, true, "-1,235"},
        /* 8*/ {0, 3, false, "0.000"},
        /* 9*/ {-0.004, 2, false, "0.00"}, // no "-0.00"
        /*10*/ {999.5, 0, true, "1,000"},
        /*11*/ {1499, -3, false, "1000"},
        /*12*/ {1500, -3, false, "2000"},
        /*13*/ {123, 0, true, "123"},
    }};
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        const Case& c = kCases[i];
        EXPECT_EQ(format_report_number(c.value, c.decimals, c.thousands), c.expected)
            << "case " << i;
    }
}

// read_report_number drops surrounding blanks and one currency sign and returns the longest number
// at the start, or 0 when there is none. plain_report_number succeeds only when the whole text is
// one number, and returns it without currency sign, commas or leading zeros.
TEST(ReportNumbers, ReadsPricesAndGroupedNumbers) {
    struct Case {
        const char* text;
        double value;
        const char* plain; // nullptr: not a plain number
    };
    static const std::array<Case, 29> kCases{{
        /* 0*/ {"￥12.50", 12.5, "12.50"},
        /* 1*/ {"$3", 3, "3"},
        /* 2*/ {"1,234.50", 1234.5, "1234.50"},
        /* 3*/ {"  -7.25 ", -7.25, "-7.25"},
        /* 4*/ {"abc", 0, nullptr},
        /* 5*/ {"", 0, nullptr},
        /* 6*/ {"12kg", 12, nullptr},
        /* 7*/ {"￥￥5", 0, nullptr}, // one sign only
        /* 8*/ {"1.2.3", 1.2, nullptr},
        /* 9*/ {"1,,2", 1, nullptr},
        /*10*/ {"6901234567892", 6901234567892, "6901234567892"},
        // Leading zeros: decimal, and written so that no expression reads them otherwise.
        /*11*/ {"05", 5, "5"},
        /*12*/ {"010", 10, "10"},
        /*13*/ {"-05", -5, "-5"},
        /*14*/ {"00.5", 0.5, "0.5"},
        /*15*/ {"000", 0, "0"},
        // A comma only between thousands; any other ends the number.
        /*16*/ {"12,345,678.5", 12345678.5, "12345678.5"},
        /*17*/ {"1,5", 1, nullptr},
        /*18*/ {"1,2,3", 1, nullptr},
        /*19*/ {"12,34.5", 12, nullptr},
        /*20*/ {"1,234,5", 1234, nullptr},
        /*21*/ {"1234,567", 1234, nullptr},
        /*22*/ {"1,2345", 1, nullptr},
        // Exponents belong to the number.
        /*23*/ {"1.5E+3", 1500, "1.5E+3"},
        /*24*/ {"-3e+20", -3e20, "-3e+20"},
        /*25*/ {"1e", 1, nullptr},
        /*26*/ {" 7 ", 7, "7"},
        /*27*/ {"1.", 1, "1."},
        /*28*/ {"-.5", -0.5, "-.5"},
    }};
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        const Case& c = kCases[i];
        EXPECT_DOUBLE_EQ(read_report_number(c.text), c.value) << "case " << i;
        const std::optional<std::string> plain = plain_report_number(c.text);
        if (c.plain == nullptr)
            EXPECT_FALSE(plain) << "case " << i;
        else
            EXPECT_EQ(plain.value_or("none"), c.plain) << "case " << i;
    }
}

// A trailing bar ends the last part instead of opening an empty one, while leading or doubled bars
// give empty parts, and an empty text gives no parts.
TEST(ReportPageText, SplitsAtEveryBar) {
    using Parts = std::vector<std::string>;
    EXPECT_EQ(split_header_parts(""), Parts{});
    EXPECT_EQ(split_header_parts("|"), Parts{""});
    EXPECT_EQ(split_header_parts("a|b|c|"), (Parts{"a", "b", "c"}));
    EXPECT_EQ(split_header_parts("a|b|c|d"), (Parts{"a", "b", "c", "d"}));
    EXPECT_EQ(split_header_parts("||x"), (Parts{"", "", "x"}));
    EXPECT_EQ(split_header_parts("单独"), Parts{"单独"});
}

// Parts are spread across the width with blanks between them. At 1700 wide there are 100 bytes,
// the two characters use 4, and 96 blanks remain. A single part is returned unpadded.
TEST(ReportPageText, SpreadsPartsOverTheTableWidth) {
    const PageText two = lay_out_page_text({"甲", "乙"}, 1700);
    EXPECT_EQ(two.text, "甲" + std::string(96, ' ') + "乙");
    EXPECT_FALSE(two.cut);
    EXPECT_EQ(lay_out_page_text({"只有一段"}, 1700).text, "只有一段");
    // Three parts share the gap: N = 12 bytes at 204 wide, 4 left, 2 each.
    EXPECT_EQ(lay_out_page_text({"a", "b", "cdefgh"}, 204).text, "a  b  cdefgh");
}

// When the joined text reaches N bytes it is cut at a character boundary and cut is set.
TEST(ReportPageText, CutsLongTextsBetweenCharacters) {
    // N = 5 bytes (85 / 17): "中文字" is 6 bytes, the cut keeps two characters, not half a third.
    const PageText cut = lay_out_page_text({"中文", "字"}, 85);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.text, "中文");
    // Exactly N bytes is cut too (nothing is lost but the notice is shown).
    EXPECT_TRUE(lay_out_page_text({"abcde"}, 85).cut);
    // The 4 bytes hold a, b and the two-byte 中, so c is dropped.
    EXPECT_EQ(lay_out_page_text({"ab中c"}, 68).text, "ab中"); // N = 4
}

// Builds a four-row grid with titles in row 3 and values in row 4, where the builder puts its
// column titles and first data row.
ReportGrid grid_with_titles(const std::vector<std::string>& titles,
                            const std::vector<std::string>& cells) {
    ReportGrid grid(4, static_cast<int>(titles.size()));
    for (std::size_t c = 0; c < titles.size(); ++c) {
        grid.set_text(3, static_cast<int>(c) + 1, titles[c]);
        grid.set_text(4, static_cast<int>(c) + 1, cells[c]);
    }
    return grid;
}

// Each bracketed reference becomes a blank plus the plain number of the cell under the matching
// title, so ￥12.50 becomes 12.50. A matching cell that is not a number fails the whole
// substitution, while an unmatched name is left as written.
TEST(FormulaSubstitution, ReplacesReferencesByTheRowsNumbers) {
    const ReportGrid grid = grid_with_titles({"序号", "Price", "数 量", "名称", "   条码号码"},
                                             {"1", "￥12.50", "3", "苹果", "6901234567892"});
    struct Case {
        const char* formula;
        const char* expected; // nullptr: the row fails
    };
    static const std::array<Case, 8> kCases{{
        /* 0*/ {"[Price]*[数 量]", " 12.50* 3"},
        /* 1*/ {"[price]*[PRICE]", " 12.50* 12.50"}, // letters without regard to case
        /* 2*/ {"[序号]+1", " 1+1"},
        /* 3*/ {"[名称]*2", nullptr},        // not a number
        /* 4*/ {"[未知]*2", "[未知]*2"},     // stays, fails when evaluated
        /* 5*/ {"[条码号码]", "[条码号码]"}, // the grid's title keeps its blanks
        /* 6*/ {"[   条码号码]", " 6901234567892"},
        /* 7*/ {"1-[数 量]", "1- 3"},
    }};
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        // The third argument limits references to the first 5 columns and the fourth picks row 4.
        const std::optional<std::string> result =
            substitute_formula_columns(kCases[i].formula, grid, 5, 4);
        if (kCases[i].expected == nullptr)
            EXPECT_FALSE(result) << "case " << i;
        else
            EXPECT_EQ(result.value_or("failed"), kCases[i].expected) << "case " << i;
    }
}

// With a column limit of 1, the second title is not matched and its reference stays in the text.
TEST(FormulaSubstitution, OnlyTheGivenColumnsCanBeReferred) {
    const ReportGrid grid = grid_with_titles({"a", "公式列"}, {"2", "9"});
    EXPECT_EQ(substitute_formula_columns("[a]+[公式列]", grid, 1, 4).value_or(""), " 2+[公式列]");
}

// With no row to read, each bracketed name becomes 5 with a leading blank, and an unclosed bracket
// makes the build fail.
TEST(FormulaTestExpression, ReplacesEveryReferenceByFive) {
    EXPECT_EQ(build_formula_test_expression("[零售价格]*2").value_or(""), " 5*2");
    EXPECT_EQ(build_formula_test_expression("2[零售价格]").value_or(""), "2 5");
    EXPECT_EQ(build_formula_test_expression("[A]+[a]-[b]").value_or(""), " 5+ 5- 5");
    EXPECT_EQ(build_formula_test_expression("1+1").value_or(""), "1+1");
    EXPECT_FALSE(build_formula_test_expression("[零售价格*2"));
    EXPECT_FALSE(build_formula_test_expression("[a]+[b"));
}

} // namespace
} // namespace printing
