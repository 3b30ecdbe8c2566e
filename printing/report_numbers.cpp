#include "printing/report_numbers.h"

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

// The number a cell starts with, as a decimal literal, and what follows it.
struct LeadingNumber {
    std::string literal; // sign, digits without leading zeros or separators, point, exponent
    std::string_view rest;
};

class NumberScanner {
public:
    explicit NumberScanner(std::string_view text) : text_(text) {}

    std::optional<LeadingNumber> scan() {
        skip_blanks_and_currency();
        if (at('+') || at('-'))
            sign_ = text_[i_++];
        const std::size_t integer_digits = integer_part();
        const std::size_t fraction_digits = fraction_part();
        if (integer_digits + fraction_digits == 0)
            return std::nullopt;
        exponent_part();
        return LeadingNumber{(sign_ == '-' ? "-" : "") + integer_literal() + tail_,
                             text_.substr(i_)};
    }

private:
    bool at(char c) const { return i_ < text_.size() && text_[i_] == c; }
    bool digit_at(std::size_t i) const { return i < text_.size() && is_digit(text_[i]); }

    void skip_blanks_and_currency() {
        while (at(' '))
            ++i_;
        if (text_.substr(i_).starts_with(kYuan))
            i_ += kYuan.size();
        else if (at('$'))
            ++i_;
    }

    std::size_t digits_into(std::string& out) {
        const std::size_t start = i_;
        while (digit_at(i_))
            out += text_[i_++];
        return i_ - start;
    }

    // Digits, with "," between groups of three after a first group of one to three.
    std::size_t integer_part() {
        const std::size_t first_group = digits_into(integer_);
        const bool grouped = first_group >= 1 && first_group <= 3;
        while (grouped && at(',') && digit_at(i_ + 1) && digit_at(i_ + 2) && digit_at(i_ + 3) &&
               !digit_at(i_ + 4)) {
            integer_.append(text_.substr(i_ + 1, 3));
            i_ += 4;
        }
        return integer_.size();
    }

    std::size_t fraction_part() {
        if (!at('.'))
            return 0;
        ++i_;
        tail_ += '.';
        return digits_into(tail_);
    }

    void exponent_part() {
        if (!at('e') && !at('E'))
            return;
        std::size_t j = i_ + 1;
        if (j < text_.size() && (text_[j] == '+' || text_[j] == '-'))
            ++j;
        if (!digit_at(j))
            return;
        while (digit_at(j))
            ++j;
        tail_.append(text_.substr(i_, j - i_));
        i_ = j;
    }

    // The integer digits without leading zeros; a zero keeps one.
    std::string integer_literal() const {
        const std::size_t first = integer_.find_first_not_of('0');
        if (first != std::string::npos)
            return integer_.substr(first);
        return integer_.empty() ? "" : "0";
    }

    std::string_view text_;
    std::size_t i_ = 0;
    char sign_ = '+';
    std::string integer_;
    std::string tail_; // the point, the fraction digits and the exponent
};

// Whether a number that no double holds is too large for one rather than too small: its first
// significant digit stands above the units.
bool too_large(std::string_view literal) {
    const std::size_t e = literal.find_first_of("eE");
    std::string_view mantissa = literal.substr(0, e);
    if (mantissa.starts_with('-'))
        mantissa.remove_prefix(1);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos)
        return false;
    const long long power = first < point ? static_cast<long long>(point - first) - 1
                                          : -static_cast<long long>(first - point);
    if (e == std::string_view::npos)
        return power > 0;
    std::string_view exponent = literal.substr(e + 1);
    const bool negative = exponent.starts_with('-');
    if (negative || exponent.starts_with('+'))
        exponent.remove_prefix(1);
    long long shift = 0;
    if (std::from_chars(exponent.data(), exponent.data() + exponent.size(), shift).ec !=
        std::errc())
        return !negative; // so many digits that the exponent alone decides
    return (negative ? power - shift : power + shift) > 0;
}

// from_chars reads the point the same under every locale.
double value_of(const std::string& literal) {
    double value = 0;
    if (std::from_chars(literal.data(), literal.data() + literal.size(), value).ec ==
        std::errc::result_out_of_range) {
        value = too_large(literal) ? HUGE_VAL : 0.0;
        if (literal.starts_with('-'))
            value = -value;
    }
    return value;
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

std::optional<double> leading_report_number(std::string_view text) {
    const std::optional<LeadingNumber> number = NumberScanner(text).scan();
    if (!number)
        return std::nullopt;
    return value_of(number->literal);
}

double read_report_number(std::string_view text) {
    return leading_report_number(text).value_or(0);
}

std::optional<std::string> plain_report_number(std::string_view text) {
    std::optional<LeadingNumber> number = NumberScanner(text).scan();
    if (!number || number->rest.find_first_not_of(' ') != std::string_view::npos)
        return std::nullopt;
    return std::move(number->literal);
}

bool is_report_number_text(std::string_view text) {
    return plain_report_number(text).has_value();
}

} // namespace printing
