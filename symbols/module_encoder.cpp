/*
 * Turns a code into the label side's module string, chosen by type. Each encoder lays down the
 * normal guard, then the characters with their patterns taken from the number-set table by digit
 * and set, then the centre guard where the type has one, and then the closing guard. Digits are
 * read one-based through digit_at, so a short code or a non-digit character encodes as 0 instead
 * of failing. A set outside 1..3 stops with an internal failure. The public get_* functions give
 * the same guard and digit patterns one at a time.
 */
#include "symbols/module_encoder.h"

#include "platform/internal_failure.h"
#include "symbols/symbol_type.h"

#include <array>

namespace symbols {
namespace {

// GB 12904-2003 table of the left-half number sets by the leading digit (ISO/IEC 15420
// table 2).
static const std::array<const char*, 10> kEan13Parity{"AAAAAA", "AABABB", "AABBAB", "AABBBA",
                                                      "ABAABB", "ABBAAB", "ABBBAA", "ABABAB",
                                                      "ABABBA", "ABBABA"};

// GB 12904-2003 table of the UPC-E number sets of number system 0, by the check digit.
static const std::array<const char*, 10> kUpcEParity{"BBBAAA", "BBABAA", "BBAABA", "BBAAAB",
                                                     "BABBAA", "BAABBA", "BAAABB", "BABABA",
                                                     "BABAAB", "BAABAB"};

// UPC-E has no centre guard and closes with these six modules, so its symbol is 3 + 6 × 7 + 6 = 51
// modules.
const char* const kUpcEEndGuard = "010101";

// A digit that comes from digit_at is always 0..9, so only the set is checked here.
std::string digit_pattern(int digit, int set) {
    if (set < kSetA || set > kSetC)
        platform::internal_failure(platform::kIndexOutOfRange, "数字符集号越界");
    return std::string(number_set_pattern(digit, set));
}

// A position past the end and a byte that is not a digit count as 0.
int digit_at(std::string_view code, std::size_t position) {
    // Positions are one-based, so position 0 is also out of range.
    if (position < 1 || position > code.size())
        return 0;
    const char c = code[position - 1];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// Any letter other than 'A' selects set B, because the parity tables hold only A and B.
int set_of_letter(char letter) {
    return letter == 'A' ? kSetA : kSetB;
}

void append_digits(std::string& modules, std::string_view code, std::size_t first, std::size_t last,
                   int set) {
    // Both bounds are inclusive, so positions 8 to 13 append six characters.
    for (std::size_t p = first; p <= last; ++p)
        modules += digit_pattern(digit_at(code, p), set);
}

void append_by_parity(std::string& modules, std::string_view code, std::size_t first,
                      const char* parity) {
    for (std::size_t i = 0; i < 6; ++i)
        modules += digit_pattern(digit_at(code, first + i), set_of_letter(parity[i]));
}

std::string encode_ean13(std::string_view code) {
    std::string m = get_normal_guard_pattern();
    // The leading digit gets no bars of its own. It only picks the set pattern for positions 2..7;
    // a leading 0, for example, puts all six in set A. The total is 3 + 42 + 5 + 42 + 3 = 95
    // modules.
    append_by_parity(m, code, 2, kEan13Parity[digit_at(code, 1)]);
    m += get_centre_guard_pattern();
    append_digits(m, code, 8, 13, kSetC);
    return m + get_normal_guard_pattern();
}

// EAN-8 and UPC-A: left half in set A, right half in set C.
std::string encode_halves(std::string_view code, std::size_t half) {
    // A half of 4 (EAN-8) gives 3 + 28 + 5 + 28 + 3 = 67 modules; a half of 6 (UPC-A) gives 95.
    std::string m = get_normal_guard_pattern();
    append_digits(m, code, 1, half, kSetA);
    m += get_centre_guard_pattern();
    append_digits(m, code, half + 1, 2 * half, kSetC);
    return m + get_normal_guard_pattern();
}

std::string encode_upce(std::string_view code) {
    std::string m = get_normal_guard_pattern();
    // Positions 1..6 are encoded, and the set pattern comes from the code's last character, so an
    // empty code uses row 0.
    append_by_parity(m, code, 1, kUpcEParity[digit_at(code, code.size())]);
    return m + kUpcEEndGuard;
}

} // namespace

std::string encode_symbol_modules(int type, std::string_view code) {
    switch (type) {
    case symbols::kEan13:
        return encode_ean13(code);
    case symbols::kEan8:
        return encode_halves(code, 4);
    case symbols::kUpcA:
        return encode_halves(code, 6);
    case symbols::kUpcE:
        return encode_upce(code);
    default:
        return {};
    }
}

std::string get_normal_guard_pattern() {
    return "101";
}
std::string get_centre_guard_pattern() {
    return "01010";
}

std::string get_digit0_pattern(int set) {
    return digit_pattern(0, set);
}
std::string get_digit1_pattern(int set) {
    return digit_pattern(1, set);
}
std::string get_digit2_pattern(int set) {
    return digit_pattern(2, set);
}
std::string get_digit3_pattern(int set) {
    return digit_pattern(3, set);
}
std::string get_digit4_pattern(int set) {
    return digit_pattern(4, set);
}
std::string get_digit5_pattern(int set) {
    return digit_pattern(5, set);
}
std::string get_digit6_pattern(int set) {
    return digit_pattern(6, set);
}
std::string get_digit7_pattern(int set) {
    return digit_pattern(7, set);
}
std::string get_digit8_pattern(int set) {
    return digit_pattern(8, set);
}
std::string get_digit9_pattern(int set) {
    return digit_pattern(9, set);
}

} // namespace symbols
