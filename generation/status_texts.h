#pragma once

#include "platform/clock.h"

#include <string>

namespace generation {

// " " followed by the printer name.
std::string printer_status_text(const std::string& printer_name);
// "  2026年12月6日   星期日    祝您工作开心！"
std::string date_status_text(const platform::CalendarDate& date);

} // namespace generation
