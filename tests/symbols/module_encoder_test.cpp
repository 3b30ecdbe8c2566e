/*
 * Checks encode_symbol_modules, which turns a symbol type and a code into a string of '0' space
 * modules and '1' bar modules. Some rows compare whole module strings. Other rows compare a short,
 * long, empty or non-digit code with the encoding of an equivalent code. The random test compares
 * valid codes against IndependentEncoder, which builds each digit from element widths rather than
 * from the encoder's tables.
 */
#include "platform/internal_failure.h"
#include "support/internal_failure_capture.h"
#include "symbols/check_digit.h"
#include "symbols/module_encoder.h"
#include "symbols/symbol_type.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace symbols {
namespace {

// type is a plain int so that rows 3 and 4 can pass values outside the symbol types; for those
// values the expected module string is empty.
struct EncoderCase {
    int type;
    const char* code;
    const char* modules;
    const char* note;
};

// clang-format off
const std::array<EncoderCase, 5> kWorkedExamples{{
    /* 0*/ {symbols::kEan13, "6901234567892",
            "10100010110100111011001100110110111101010001101010100111010100001000100100100011101001101100101",
            "leading 6, parity ABBBAA"},
    /* 1*/ {symbols::kEan8, "12345670",
            "1010011001001001101111010100011010101001110101000010001001110010101",
            "sets A then C"},
    /* 2*/ {symbols::kUpcE, "1234565",
            "101011001100100110111101001110101110010101111010101",
            "check 5, parity BAABBA, end guard 010101"},
    /* 3*/ {4, "6901234567892", "", "no such type"},
    /* 4*/ {-1, "", "", "no such type"},
}};
// clang-format on

TEST(ModuleEncoder, WorkedExamples) {
    for (std::size_t row = 0; row < kWorkedExamples.size(); ++row) {
        const EncoderCase& c = kWorkedExamples[row];
        EXPECT_EQ(encode_symbol_modules(c.type, c.code), c.modules)
            << "row " << row << ": " << c.note;
    }
}

// Holds a code whose encoding must equal that of same_as, so these rows check only how the input
// is normalised, not the module patterns themselves.
struct SameAsCase {
    int type;
    const char* code;
    const char* same_as;
    const char* note;
};

// Row 6: the 'x' and the three bytes after '8' each count as 0, and only the first 13 characters
// are used, giving 6901234567800. Row 7 expects UPC-E to take its six digits from the front but
// its parity from the final character, 9, so it matches 1234569.
const std::array<SameAsCase, 8> kPaddedAndCut{{
    /* 0*/ {symbols::kEan13, "690123456789", "6901234567890", "short: padded with 0"},
    /* 1*/ {symbols::kEan13, "69012345678921", "6901234567892", "long: the rest ignored"},
    /* 2*/ {symbols::kEan13, "", "0000000000000", "empty"},
    /* 3*/ {symbols::kEan8, "", "00000000", "empty"},
    /* 4*/ {symbols::kUpcA, "", "000000000000", "empty"},
    /* 5*/ {symbols::kUpcE, "", "0000000", "empty"},
    /* 6*/ {symbols::kEan13, "69x12345678\xE4\xB8\x80", "6901234567800", "non-digits count as 0"},
    /* 7*/ {symbols::kUpcE, "1234565999", "1234569", "UPC-E parity from the last character"},
}};

TEST(ModuleEncoder, ShortLongAndOddCodesKeepTheFullLength) {
    for (std::size_t row = 0; row < kPaddedAndCut.size(); ++row) {
        const SameAsCase& c = kPaddedAndCut[row];
        EXPECT_EQ(encode_symbol_modules(c.type, c.code), encode_symbol_modules(c.type, c.same_as))
            << "row " << row << ": " << c.note;
    }
}

// 95 modules = 3 start + 6 x 7 + 5 centre + 6 x 7 + 3 end, so the centre guard starts at 45 and
// the end guard at 92; the leading 0 is drawn as a set A character.
TEST(ModuleEncoder, UpcAHasGuardsAroundSetADigits) {
    const std::string m = encode_symbol_modules(symbols::kUpcA, "036000291452");
    ASSERT_EQ(m.size(), 95u);
    EXPECT_EQ(m.substr(0, 3), "101");
    EXPECT_EQ(m.substr(45, 5), "01010");
    EXPECT_EQ(m.substr(92, 3), "101");
    EXPECT_EQ(m.substr(3, 7), get_digit0_pattern(kSetA));
}

// Expects set numbers 0 and 4 to throw while the capture object is in scope.
TEST(ModuleEncoder, DigitPatternOfAnUnknownSetIsAnInternalFailure) {
    test_support::InternalFailureCapture failures;
    EXPECT_THROW(get_digit5_pattern(0), platform::InternalFailure);
    EXPECT_THROW(get_digit5_pattern(4), platform::InternalFailure);
}

// An encoding written from the standard's own description, not from the encoder's tables:
// set A as the element widths space-bar-space-bar, set C its complement, set B set C reversed;
// the parities as the standard's odd/even letters.
class IndependentEncoder {
public:
    // Assumes every character is a digit and the code has its type's full length. For
    // 6901234567892 the leading 6 draws no bars but selects OEEEOO, so digits 9,0,1,2,3,4 use sets
    // A,B,B,B,A,A. Any other type value is treated as UPC-E: there is no centre guard, the parity
    // is chosen by d(6), and the end guard is 010101.
    std::string encode(int type, const std::string& code) const {
        std::string m = "101";
        auto d = [&](std::size_t i) { return code[i] - '0'; };
        switch (type) {
        case symbols::kEan13:
            for (std::size_t i = 0; i < 6; ++i)
                m += kEan13Even[d(0)][i] == 'E' ? set_b(d(i + 1)) : set_a(d(i + 1));
            m += "01010";
            for (std::size_t i = 7; i < 13; ++i)
                m += set_c(d(i));
            return m + "101";
        case symbols::kEan8:
        case symbols::kUpcA: {
            const std::size_t half = code.size() / 2;
            for (std::size_t i = 0; i < half; ++i)
                m += set_a(d(i));
            m += "01010";
            for (std::size_t i = half; i < code.size(); ++i)
                m += set_c(d(i));
            return m + "101";
        }
        default:
            for (std::size_t i = 0; i < 6; ++i)
                m += kUpcESystem0[d(6)][i] == 'E' ? set_b(d(i)) : set_a(d(i));
            return m + "010101";
        }
    }

private:
    // Widths alternate space then bar, starting with a space: digit 0, 3211, gives 0001101.
    static std::string set_a(int digit) {
        std::string m;
        for (int e = 0; e < 4; ++e)
            m.append(kWidths[digit][e] - '0', e % 2 == 0 ? '0' : '1');
        return m;
    }
    // Digit 0 gives 1110010.
    static std::string set_c(int digit) {
        std::string m = set_a(digit);
        for (char& c : m)
            c = c == '0' ? '1' : '0';
        return m;
    }
    // Digit 0 gives 0100111.
    static std::string set_b(int digit) {
        const std::string c = set_c(digit);
        return {c.rbegin(), c.rend()};
    }

    static constexpr std::array<const char*, 10> kWidths{"3211", "2221", "2122", "1411", "1132",
                                                         "1231", "1114", "1312", "1213", "3112"};
    // Indexed by the EAN-13 leading digit; 'O' selects set A and 'E' selects set B.
    static constexpr std::array<const char*, 10> kEan13Even{"OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO",
                                                            "OEOOEE", "OEEOOE", "OEEEOO", "OEOEOE",
                                                            "OEOEEO", "OEEOEO"};
    // Indexed by the UPC-E check digit, with the same letters.
    static constexpr std::array<const char*, 10> kUpcESystem0{
        "EEEOOO", "EEOEOO", "EEOOEO", "EEOOOE", "EOEEOO",
        "EOOEEO", "EOOOEE", "EOEOEO", "EOEOOE", "EOOEOE"};
};

TEST(ModuleEncoder, RandomValidCodesMatchAnIndependentEncoding) {
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> digit(0, 9);
    const IndependentEncoder independent;
    // Relies on kEan13 to kUpcE being consecutive values that also index kSymbolTypes.
    for (int type = symbols::kEan13; type <= symbols::kUpcE; ++type) {
        const int data_digits = symbols::kSymbolTypes[type].data_digits;
        for (int n = 0; n < 500; ++n) {
            std::string code;
            for (int i = 0; i < data_digits; ++i)
                code += static_cast<char>('0' + digit(random));
            // Appending the computed check digit makes every code valid; ASSERT stops at the first
            // mismatch and prints the type name and the code.
            code += static_cast<char>('0' + compute_check_digit_for_type(type, code));
            ASSERT_EQ(encode_symbol_modules(type, code), independent.encode(type, code))
                << symbols::kSymbolTypes[type].name << " " << code;
        }
    }
}

} // namespace
} // namespace symbols
