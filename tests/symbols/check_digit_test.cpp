#include "symbols/check_digit.h"
#include "symbols/symbol_type.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace symbols {
namespace {

struct CheckDigitCase {
    int type;
    const char* data_digits;
    int expected;
    const char* source;
};

// Worked examples of the modulo-10 rule.
constexpr std::array<CheckDigitCase, 10> kCheckDigitCases{{
    /* 0*/ {symbols::kEan13, "690123456789", 2, "EAN-13 6901234567892"},
    /* 1*/ {symbols::kEan8, "1234567", 0, "EAN-8 12345670"},
    /* 2*/ {symbols::kEan8, "6901234", 1, "EAN-8 69012341"},
    /* 3*/ {symbols::kUpcA, "03600029145", 2, "UPC-A 036000291452"},
    /* 4*/ {symbols::kUpcE, "654321", 7, "UPC-E, UPC-A form 06510000432"},
    /* 5*/ {symbols::kUpcE, "123450", 5, "UPC-E, UPC-A form 01200000345"},
    /* 6*/ {symbols::kUpcE, "123456", 5, "UPC-E, UPC-A form 01234500006"},
    /* 7*/ {symbols::kUpcE, "000000", 0, "UPC-E all zeros"},
    /* 8*/ {symbols::kEan13, "000000000000", 0, "twelve zeros give 0, not 10"},
    /* 9*/ {4, "690123456789", -1, "no such type"},
}};

TEST(CheckDigit, WorkedExamples) {
    for (std::size_t i = 0; i < kCheckDigitCases.size(); ++i) {
        const CheckDigitCase& c = kCheckDigitCases[i];
        EXPECT_EQ(compute_check_digit_for_type(c.type, c.data_digits), c.expected)
            << "row " << i << ": " << c.source;
    }
}

TEST(CheckDigit, UpcEExpansionFollowsTheLastDigit) {
    EXPECT_EQ(expand_upce_to_upca("654321"), "06510000432");
    EXPECT_EQ(expand_upce_to_upca("123450"), "01200000345");
    EXPECT_EQ(expand_upce_to_upca("123453"), "01230000045");
    EXPECT_EQ(expand_upce_to_upca("123454"), "01234000005");
    EXPECT_EQ(expand_upce_to_upca("123456"), "01234500006");
}

TEST(CheckDigit, ShortTextIsPaddedWithZerosAndNonDigitsCountZero) {
    EXPECT_EQ(compute_mod10_check_digit("69012345678"), compute_mod10_check_digit("690123456780"));
    EXPECT_EQ(compute_mod10_check_digit("6901234567x9"), compute_mod10_check_digit("690123456709"));
    EXPECT_EQ(compute_mod10_check_digit("6901234567891234"),
              compute_mod10_check_digit("690123456789"));
}

struct ValidationCase {
    const char* code;
    const char* type_name;
    bool valid;
};

constexpr std::array<ValidationCase, 9> kValidationCases{{
    /* 0*/ {"6901234567892", "EAN-13", true},
    /* 1*/ {"6901234567893", "EAN-13", false},
    /* 2*/ {"690123456789", "EAN-13", false},
    /* 3*/ {"12345670", "EAN-8", true},
    /* 4*/ {"036000291452", "UPC-A", true},
    /* 5*/ {"6543217", "UPC-E", true},
    /* 6*/ {"6543218", "UPC-E", false},
    /* 7*/ {"anything at all", "ean-13", true},
    /* 8*/ {"", "Code 128", true},
}};

TEST(CheckDigit, ValidationByTypeName) {
    for (std::size_t i = 0; i < kValidationCases.size(); ++i) {
        const ValidationCase& c = kValidationCases[i];
        EXPECT_EQ(validate_code_for_type(c.code, c.type_name), c.valid) << "row " << i;
    }
}

// Whatever the data digits, the computed digit validates and every other last digit fails.
TEST(CheckDigit, ValidationAcceptsOnlyTheComputedDigit) {
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> digit(0, 9);
    for (int type = symbols::kEan13; type <= symbols::kUpcE; ++type) {
        const auto& info = symbols::kSymbolTypes[type];
        for (int round = 0; round < 500; ++round) {
            std::string data;
            for (int i = 0; i < info.data_digits; ++i)
                data += static_cast<char>('0' + digit(random));
            const int check = compute_check_digit_for_type(type, data);
            ASSERT_GE(check, 0);
            ASSERT_LE(check, 9);
            for (int last = 0; last <= 9; ++last)
                ASSERT_EQ(validate_code_for_type(data + static_cast<char>('0' + last), info.name),
                          last == check)
                    << info.name << " " << data << last;
        }
    }
}

} // namespace
} // namespace symbols
