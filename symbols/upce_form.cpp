/*
 * Converts between the six UPC-E data digits of number system 0 and their eleven-digit UPC-A form.
 * Expansion picks the zero-filling by the last digit, and compression tries the suppression rules
 * in order. Six digits are standard only when expanding and then compressing gives them back.
 */
#include "symbols/upce_form.h"

#include "symbols/digit_text.h"

namespace symbols {
namespace {

char digit_at(std::string_view text, std::size_t index) {
    // Missing digits read as '0', so short input still expands to eleven digits; digits past the
    // sixth are never read.
    return index < text.size() ? text[index] : '0';
}

} // namespace

std::string expand_upce_to_upca(std::string_view d) {
    const char d1 = digit_at(d, 0), d2 = digit_at(d, 1), d3 = digit_at(d, 2), d4 = digit_at(d, 3),
               d5 = digit_at(d, 4), d6 = digit_at(d, 5);
    std::string upca{'0', d1, d2};
    switch (d6) {
    case '0':
    case '1':
    case '2':
        upca += {d6, '0', '0', '0', '0', d3, d4, d5};
        break;
    case '3':
        // For example, 123453 expands to 01230000045, which the second rule compresses back to
        // 123453.
        upca += {d3, '0', '0', '0', '0', '0', d4, d5};
        break;
    case '4':
        upca += {d3, d4, '0', '0', '0', '0', '0', d5};
        break;
    default:
        upca += {d3, d4, d5, '0', '0', '0', '0', d6};
        break;
    }
    return upca;
}

// The zero-suppression rules in their order of precedence: a manufacturer number ending in
// 000, 100 or 200, then in 00, then in 0, then an item number 5 to 9.
std::optional<std::string> compress_upca_to_upce(std::string_view upca) {
    // Any other length, a leading digit other than 0, or a non-digit gives nothing.
    if (upca.size() != 11 || upca[0] != '0' || !is_digit_text(upca))
        return std::nullopt;
    const std::string_view m = upca.substr(1, 5);
    const std::string_view item = upca.substr(6, 5);
    if (m[2] <= '2' && m.substr(3) == "00" && item.starts_with("00"))
        return std::string{m[0], m[1], item[2], item[3], item[4], m[2]};
    if (m.substr(3) == "00" && item.starts_with("000"))
        return std::string{m[0], m[1], m[2], item[3], item[4], '3'};
    if (m[4] == '0' && item.starts_with("0000"))
        return std::string{m[0], m[1], m[2], m[3], item[4], '4'};
    if (item.starts_with("0000") && item[4] >= '5')
        return std::string{m[0], m[1], m[2], m[3], m[4], item[4]};
    return std::nullopt;
}

bool is_standard_upce(std::string_view data_digits) {
    // For example, 100003 expands to 01000000000, which the first rule compresses to 100000, so
    // 100003 is not standard.
    return data_digits.size() == 6 && is_digit_text(data_digits) &&
           compress_upca_to_upce(expand_upce_to_upca(data_digits)) == data_digits;
}

std::string upce_manufacturer_number(std::string_view data_digits) {
    return expand_upce_to_upca(data_digits).substr(1, 5);
}

} // namespace symbols
