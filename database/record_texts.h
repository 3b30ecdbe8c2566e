#pragma once

#include "platform/clock.h"

#include <optional>
#include <string>
#include <string_view>

// How barcode records are written as texts: dates, prices with their currency, status lines.

namespace database {

// "2014年10月5日": numbers without leading zeros.
std::string date_only_text(const platform::CalendarDate& date);
// The date of such a text; nullopt for any other text or an impossible date.
std::optional<platform::CalendarDate> date_from_text(const std::string& text);

// A non-empty price gets "￥" (renminbi) or "$" in front; an empty one stays empty.
std::string with_currency_prefix(std::string_view price, bool renminbi);

std::string count_status(int count);
std::string count_with_notice_status(int count);
std::string loading_status(int loaded);
std::string found_status(int count);

} // namespace database
