#include "printing/report_numbers.h"

#include "common/number_text.h"

#include <charconv>
#include <cmath>

namespace printing {
namespace {

constexpr std::string_view kYuan = "￥";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Rounds the digits of a decimal (integer digits, then fraction digits) to `decimals` places,
// a half away from zero; returns the integer digits, the kept fraction digits.
struct DecimalDigits {
    std::string integer;
    std::string fraction;
};

DecimalDigits round_decimal(DecimalDigits d, int decimals) {
    // Work on all digits with the point `point` digits from the left.
    std::string digits = d.integer + d.fraction;
    int point = static_cast<int>(d.integer.size());
    // Leading zeros give room for a carry and for rounding to tens beyond the integer digits.
    const int room = 4;
    digits.insert(0, room, '0');
    point += room;
    const int keep = point + decimals; // digits kept from the left
    if (keep < static_cast<int>(digits.size())) {
        const bool up = keep >= 0 && digits[keep] >= '5';
        digits.resize(std::max(keep, 0));
        for (int i = keep - 1; up && i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
    }
    if (static_cast<int>(digits.size()) < point)
        digits.append(point - digits.size(), '0');
    DecimalDigits rounded{digits.substr(0, point), digits.substr(point)};
    const auto first = rounded.integer.find_first_not_of('0');
    rounded.integer = first == std::string::npos ? "0" : rounded.integer.substr(first);
    return rounded;
}

std::string group_thousands(const std::string& integer) {
    std::string grouped;
    for (std::size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += ',';
        grouped += integer[i];
    }
    return grouped;
}

// The cell after its blanks and one currency sign.
std::string_view after_currency(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (text.starts_with(kYuan))
        text.remove_prefix(kYuan.size());
    else if (text.starts_with('$'))
        text.remove_prefix(1);
    return text;
}

// The leading number of the text with "," between digits dropped; `rest` is what follows it.
std::string ungrouped_number(std::string_view text, std::string_view& rest) {
    std::string number;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number += text[i++];
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (is_digit(c)) {
            number += c;
        } else if (c == ',' && !point && i > 0 && is_digit(text[i - 1]) && i + 1 < text.size() &&
                   is_digit(text[i + 1])) {
            continue;
        } else if (c == '.' && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    rest = text.substr(i);
    return number;
}

} // namespace

std::string format_report_number(double value, int decimals, bool thousands) {
    if (!std::isfinite(value))
        return {};
    char buffer[400];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    const std::string_view text(buffer, written.ptr - buffer);
    const auto point = text.find('.');
    DecimalDigits digits{std::string(text.substr(0, point)),
                         point == std::string_view::npos ? std::string()
                                                         : std::string(text.substr(point + 1))};
    DecimalDigits rounded = round_decimal(digits, decimals);
    if (decimals > 0)
        rounded.fraction.resize(decimals, '0');
    const bool zero =
        rounded.integer == "0" && rounded.fraction.find_first_not_of('0') == std::string::npos;
    std::string result = value < 0 && !zero ? "-" : "";
    result += thousands ? group_thousands(rounded.integer) : rounded.integer;
    if (decimals > 0)
        result += "." + rounded.fraction;
    return result;
}

double read_report_number(std::string_view text) {
    std::string_view rest;
    return common::leading_number(ungrouped_number(after_currency(text), rest));
}

bool is_report_number_text(std::string_view text) {
    std::string_view rest;
    const std::string number = ungrouped_number(after_currency(text), rest);
    if (number.find_first_of("0123456789") == std::string::npos)
        return false;
    if (!rest.empty() && (rest[0] == 'e' || rest[0] == 'E')) {
        std::size_t digits = 1;
        if (digits < rest.size() && (rest[digits] == '+' || rest[digits] == '-'))
            ++digits;
        const std::size_t end = digits;
        while (digits < rest.size() && is_digit(rest[digits]))
            ++digits;
        if (digits == end)
            return false;
        rest.remove_prefix(digits);
    }
    return rest.find_first_not_of(' ') == std::string_view::npos;
}

std::optional<std::string> plain_report_number(std::string_view text) {
    std::string_view rest;
    std::string number = ungrouped_number(after_currency(text), rest);
    const bool has_digit = number.find_first_of("0123456789") != std::string::npos;
    if (!has_digit || rest.find_first_not_of(' ') != std::string_view::npos)
        return std::nullopt;
    return number;
}

} // namespace printing
