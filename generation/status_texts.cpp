/*
 * Builds the status bar texts: the printer name after one space, and the date followed by a
 * greeting.
 */
#include "generation/status_texts.h"

#include "common/date_text.h"

namespace generation {

std::string printer_status_text(const std::string& printer_name) {
    return " " + printer_name;
}

std::string date_status_text(const platform::CalendarDate& date) {
    return common::date_text(date) + "    祝您工作开心！";
}

} // namespace generation
