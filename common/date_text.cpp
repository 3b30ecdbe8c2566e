/*
 * Formats a calendar date as the status-bar text, with a weekday name taken from its index.
 */
#include "common/date_text.h"

#include <array>

namespace common {

std::string date_text(const platform::CalendarDate& date) {
    // A weekday outside 0 to 6 makes at() throw std::out_of_range.
    static constexpr std::array<const char*, 7> kWeekdays{"日", "一", "二", "三", "四", "五", "六"};
    return "  " + std::to_string(date.year) + "年" + std::to_string(date.month) + "月" +
           std::to_string(date.day) + "日" + "   " + "星期" + kWeekdays.at(date.weekday);
}

} // namespace common
