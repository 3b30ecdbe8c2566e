#include "symbols/check_digit.h"
#include "symbols/check_digit_text.h"
#include "symbols/symbol_type.h"
#include "symbols/upce_form.h"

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

constexpr std::array<ValidationCase, 13> kValidationCases{{
    /* 0*/ {"6901234567892", "EAN-13", true},
    /* 1*/ {"6901234567893", "EAN-13", false},
    /* 2*/ {"690123456789", "EAN-13", false},
    /* 3*/ {"12345670", "EAN-8", true},
    /* 4*/ {"036000291452", "UPC-A", true},
    /* 5*/ {"6543217", "UPC-E", true},
    /* 6*/ {"6543218", "UPC-E", false},
    /* 7*/ {"anything at all", "ean-13", true},
    /* 8*/ {"", "Code 128", true},
    /* 9*/ {"69012345678A9", "EAN-13", false}, // 9 is the digit of 690123456780
    /*10*/ {"6901234567 92", "EAN-13", false},
    /*11*/ {"1204534", "UPC-E", false}, // the digit of its expansion, but no standard form
    /*12*/ {"1204504", "UPC-E", true},  // the standard code of that expansion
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
            // Six UPC-E digits without a standard form fail whatever their last digit.
            const bool standard = type != symbols::kUpcE || is_standard_upce(data);
            for (int last = 0; last <= 9; ++last)
                ASSERT_EQ(validate_code_for_type(data + static_cast<char>('0' + last), info.name),
                          standard && last == check)
                    << info.name << " " << data << last;
        }
    }
}

// Six UPC-E digits are standard when compressing their UPC-A expansion gives them back: d6 0,
// 1 or 2 with any d3; 3 with d3 3 to 9; 4 with d4 not 0; 5 to 9 with d5 not 0. A digit set
// that is not standard expands to the number of the standard one and would scan as it.
struct UpceCase {
    const char* digits;
    const char* upca;
    const char* standard_digits; // what compressing the expansion gives
};

constexpr std::array<UpceCase, 12> kUpceCases{{
    /* 0*/ {"120450", "01200000045", "120450"}, // d6 0, manufacturer 12000
    /* 1*/ {"120453", "01200000045", "120450"}, // d6 3 with d3 0
    /* 2*/ {"121453", "01210000045", "120451"}, // d6 3 with d3 1
    /* 3*/ {"123453", "01230000045", "123453"}, // d6 3 with d3 3
    /* 4*/ {"123454", "01234000005", "123454"}, // d6 4 with d4 4
    /* 5*/ {"123054", "01230000005", "123053"}, // d6 4 with d4 0
    /* 6*/ {"123456", "01234500006", "123456"}, // d6 6 with d5 5
    /* 7*/ {"123406", "01234000006", "123464"}, // d6 6 with d5 0
    /* 8*/ {"123460", "01200000346", "123460"}, // d6 0: manufacturer 12000, not 12346
    /* 9*/ {"654321", "06510000432", "654321"},
    /*10*/ {"000000", "00000000000", "000000"},
    /*11*/ {"120452", "01220000045", "120452"}, // d6 2
}};

TEST(UpcEForm, StandardOnlyWhenTheExpansionCompressesBack) {
    for (std::size_t i = 0; i < kUpceCases.size(); ++i) {
        const UpceCase& c = kUpceCases[i];
        const bool standard = std::string_view(c.digits) == c.standard_digits;
        EXPECT_EQ(expand_upce_to_upca(c.digits), c.upca) << "row " << i;
        EXPECT_EQ(compress_upca_to_upce(c.upca), std::optional<std::string>(c.standard_digits))
            << "row " << i;
        EXPECT_EQ(is_standard_upce(c.digits), standard) << "row " << i;
        const std::string code =
            c.digits + std::to_string(compute_check_digit_for_type(symbols::kUpcE, c.digits));
        EXPECT_EQ(validate_code_for_type(code, "UPC-E"), standard) << "row " << i;
    }
}

TEST(UpcEForm, NumbersWithoutAZeroSuppressedFormHaveNoUpcE) {
    for (const char* upca :
         {"01234512345", "01234500004", "11200000045", "0120000004", "0120000004A"})
        EXPECT_EQ(compress_upca_to_upce(upca), std::nullopt) << upca;
    EXPECT_FALSE(is_standard_upce("12345A"));
    EXPECT_FALSE(is_standard_upce("12345"));
    EXPECT_EQ(upce_manufacturer_number("123456"), "12345");
    EXPECT_EQ(upce_manufacturer_number("123460"), "12000");
}

// The check digit shows only for the type's count of digits 0 to 9; a label of other digits, or
// of digits with a character that is none, is no code to draw.
TEST(CheckDigit, CodeFitOfDigitsAndTheirLabel) {
    struct Case {
        int type;
        const char* digits;
        const char* label;
        CodeFit fit;
    };
    constexpr std::array<Case, 8> cases{{
        /* 0*/ {symbols::kEan13, "690123456789", "2", CodeFit::kComplete},
        /* 1*/ {symbols::kEan13, "690123456789", "3", CodeFit::kIncomplete},
        /* 2*/ {symbols::kEan13, "69012345678", "", CodeFit::kIncomplete},
        /* 3*/ {symbols::kEan13, "69012345678A", "9", CodeFit::kIncomplete},
        /* 4*/ {symbols::kEan13, "690123456789", "", CodeFit::kIncomplete},
        /* 5*/ {symbols::kUpcE, "120453", "4", CodeFit::kNonStandard},
        /* 6*/ {symbols::kUpcE, "120450", "4", CodeFit::kComplete},
        /* 7*/ {symbols::kEan8, "690123", "", CodeFit::kIncomplete},
    }};
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(code_fit(cases[i].type, cases[i].digits, cases[i].label), cases[i].fit)
            << "row " << i;
    EXPECT_EQ(check_digit_text(symbols::kEan13, "69012345678A"), "");
    EXPECT_EQ(check_digit_text(symbols::kEan13, "690123456789"), "2");
}

} // namespace
} // namespace symbols
