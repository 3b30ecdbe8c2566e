#pragma once

#include <optional>

namespace platform {

struct CalendarDate {
    int year = 0;
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int weekday = 0; // 0 Sunday .. 6 Saturday
};

CalendarDate today();
// Tests fix the date; nullopt returns to the system clock.
void set_fixed_today(std::optional<CalendarDate> date);

} // namespace platform
