#pragma once

#include "platform/clock.h"

#include <string>

namespace common {

// The date as the status bars show it: "  2026年12月6日   星期日".
std::string date_text(const platform::CalendarDate& date);

} // namespace common
