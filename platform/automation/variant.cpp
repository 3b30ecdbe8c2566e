/*
 * Converts a Variant between its kinds, throwing automation::Error when a value has no form of the
 * wanted kind, and turns dates to and from ISO 8601 text. A Date's serial counts days from
 * 1899-12-30 and is reached through days since 1970-01-01, using the civil calendar routines and
 * kSerialEpoch.
 */
#include "platform/automation/variant.h"

#include "platform/automation/error.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace automation {
namespace {

[[noreturn]] void mismatch(const char* wanted) {
    throw Error(std::string("Type mismatch: the value has no ") + wanted + " form");
}

// Accepts a number surrounded only by spaces: " 12 " gives 12 and "1e3" gives 1000, while "12abc",
// an empty text or a text of spaces fails. A leading plus is skipped because std::from_chars does
// not take one.
bool parse_number(const std::string& text, double& value) {
    std::size_t begin = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    if (begin == std::string::npos)
        return false;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    if (*first == '+')
        ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
long days_from_civil(long y, unsigned m, unsigned d) {
    // Counts years from March so that the leap day falls last. For 1970-01-01, y becomes 1969, era
    // 4, yoe 369, doy 306 and doe 135080, and 4 × 146097 + 135080 − 719468 gives 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

void civil_from_days(long z, long& y, unsigned& m, unsigned& d) {
    // The inverse of days_from_civil. Adding 719468 counts from 0000-03-01, so 0 gives back
    // 1970-01-01.
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

constexpr long kSerialEpoch = -25569; // 1899-12-30 in days since 1970-01-01

} // namespace

bool Variant::is_number() const {
    const VariantKind k = kind();
    return k == VariantKind::kInteger || k == VariantKind::kReal || k == VariantKind::kSingle;
}

std::string number_text(double value) {
    char buffer[40];
    // The general form with 15 significant digits turns 0.1 + 0.2 into 0.3 rather than
    // 0.30000000000000004.
    const auto [ptr, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, ptr);
}

std::string Variant::to_text() const {
    switch (kind()) {
    case VariantKind::kEmpty:
        return "";
    case VariantKind::kText:
        return std::get<std::string>(value_);
    case VariantKind::kInteger:
        return std::to_string(std::get<std::int64_t>(value_));
    case VariantKind::kReal:
        return number_text(std::get<double>(value_));
    case VariantKind::kSingle: {
        char buffer[32];
        // Without a precision, std::to_chars gives the shortest text that reads back as the same
        // float.
        const auto [ptr, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(value_));
        return std::string(buffer, ptr);
    }
    case VariantKind::kLogic:
        return std::get<bool>(value_) ? "True" : "False";
    case VariantKind::kDate:
        return iso_date_text(std::get<Date>(value_));
    case VariantKind::kBytes: {
        const Bytes& b = std::get<Bytes>(value_);
        return std::string(b.begin(), b.end());
    }
    default:
        // Null and objects have no text form.
        mismatch("text");
    }
}

double Variant::to_real() const {
    switch (kind()) {
    case VariantKind::kEmpty:
        return 0;
    case VariantKind::kText: {
        double value;
        if (!parse_number(std::get<std::string>(value_), value))
            mismatch("number");
        return value;
    }
    case VariantKind::kInteger:
        return static_cast<double>(std::get<std::int64_t>(value_));
    case VariantKind::kReal:
        return std::get<double>(value_);
    case VariantKind::kSingle:
        return std::get<float>(value_);
    case VariantKind::kLogic:
        // True is -1, as in the automation conversions.
        return std::get<bool>(value_) ? -1 : 0;
    case VariantKind::kDate:
        return std::get<Date>(value_).serial;
    default:
        mismatch("number");
    }
}

std::int64_t Variant::to_integer() const {
    if (kind() == VariantKind::kInteger)
        return std::get<std::int64_t>(value_);
    // std::nearbyint rounds in the current mode, which is half to even by default, so 2.5 gives 2
    // and 3.5 gives 4. The bound sits just inside the int64 range, and NaN fails it too because
    // every comparison with NaN is false.
    const double value = std::nearbyint(to_real());
    if (!(std::fabs(value) < 9.2e18))
        throw Error("Overflow: the number is out of the integer range");
    return static_cast<std::int64_t>(value);
}

bool Variant::to_logic() const {
    if (kind() == VariantKind::kLogic)
        return std::get<bool>(value_);
    if (kind() == VariantKind::kText) {
        const std::string& t = std::get<std::string>(value_);
        if (t == "True" || t == "true" || t == "TRUE")
            return true;
        if (t == "False" || t == "false" || t == "FALSE")
            return false;
    }
    // Other texts go through to_real, so "1" is true and "yes" throws.
    return to_real() != 0;
}

Date Variant::to_date() const {
    if (kind() == VariantKind::kDate)
        return std::get<Date>(value_);
    if (kind() == VariantKind::kText) {
        Date date;
        if (!parse_iso_date(std::get<std::string>(value_), date))
            mismatch("date");
        return date;
    }
    // Numbers are taken as serials, so 1 is 1899-12-31.
    return Date{to_real()};
}

Bytes Variant::to_bytes() const {
    if (kind() == VariantKind::kBytes)
        return std::get<Bytes>(value_);
    if (kind() == VariantKind::kText) {
        const std::string& t = std::get<std::string>(value_);
        return Bytes(t.begin(), t.end());
    }
    if (kind() == VariantKind::kEmpty)
        return {};
    mismatch("byte array");
}

ObjectRef Variant::to_object() const {
    if (kind() != VariantKind::kObject)
        throw Error("Object required");
    return std::get<ObjectRef>(value_);
}

bool parse_iso_date(const std::string& text, Date& date) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep = 0;
    // Matches either a bare date (3 fields) or a date, one separator and a time (7 fields). Any
    // other count, such as a date with hours only, fails.
    const int read =
        std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &mo, &d, &sep, &h, &mi, &s);
    if (read != 3 && read != 7)
        return false;
    if (read == 7 && sep != ' ' && sep != 'T')
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return false;
    // For 1970-01-01 08:30:00 this gives 0 + 25569 days plus 30600 / 86400, a serial of about
    // 25569.354.
    const long days = days_from_civil(y, mo, d) - kSerialEpoch;
    date.serial = static_cast<double>(days) + (h * 3600 + mi * 60 + s) / 86400.0;
    return true;
}

std::string iso_date_text(Date date) {
    // floor keeps the fraction non-negative for serials before 1899-12-30.
    const double whole = std::floor(date.serial);
    // Rounding to the second can reach a whole day: a fraction of 0.999999999 rounds to 86400
    // seconds. That moves to the next date and leaves 0 seconds, so only the date is written.
    long seconds = std::lround((date.serial - whole) * 86400);
    long days = static_cast<long>(whole) + kSerialEpoch + seconds / 86400;
    seconds %= 86400;
    long y;
    unsigned m, d;
    civil_from_days(days, y, m, d);
    char buffer[64];
    if (seconds == 0)
        std::snprintf(buffer, sizeof buffer, "%04ld-%02u-%02u", y, m, d);
    else
        std::snprintf(buffer, sizeof buffer, "%04ld-%02u-%02u %02ld:%02ld:%02ld", y, m, d,
                      seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buffer;
}

} // namespace automation
