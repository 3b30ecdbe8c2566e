/*
 * Gives the local calendar date, or the date fixed through set_fixed_today while one is set.
 */
#include "platform/clock.h"

#include <ctime>

namespace platform {
namespace {
std::optional<CalendarDate>& fixed_date() {
    // Function-local static, created on first use.
    static std::optional<CalendarDate> date;
    return date;
}
} // namespace

CalendarDate today() {
    if (fixed_date())
        return *fixed_date();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // struct tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

void set_fixed_today(std::optional<CalendarDate> date) {
    fixed_date() = date;
}

} // namespace platform
