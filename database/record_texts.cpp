/*
 * Writes barcode record values as display texts and reads a date back. Dates use the 年月日 form,
 * prices get a currency sign, and the database window's status lines carry a record count.
 */
#include "database/record_texts.h"

#include <QDate>

#include <regex>

namespace database {

std::string date_only_text(const platform::CalendarDate& date) {
    return std::to_string(date.year) + "年" + std::to_string(date.month) + "月" +
           std::to_string(date.day) + "日";
}

std::optional<platform::CalendarDate> date_from_text(const std::string& text) {
    // The pattern checks only the shape of the text. QDate then rejects impossible dates such as
    // 2月30日 or a year of 0.
    static const std::regex pattern("^([0-9]{1,4})年([0-9]{1,2})月([0-9]{1,2})日$");
    std::smatch parts;
    if (!std::regex_match(text, parts, pattern))
        return std::nullopt;
    const QDate date(std::stoi(parts[1]), std::stoi(parts[2]), std::stoi(parts[3]));
    if (!date.isValid())
        return std::nullopt;
    // QDate counts Monday as 1 and Sunday as 7. The % 7 turns Sunday into 0 and leaves Monday to
    // Saturday as 1 to 6.
    return platform::CalendarDate{date.year(), date.month(), date.day(), date.dayOfWeek() % 7};
}

std::string with_currency_prefix(std::string_view price, bool renminbi) {
    if (price.empty())
        return {};
    // The price is appended after the sign unchanged, so it is never reformatted or checked as a
    // number.
    return std::string(renminbi ? "￥" : "$").append(price);
}

std::string count_status(int count) {
    return " 条码库中有 " + std::to_string(count) + " 个条码记录";
}

std::string count_with_notice_status(int count) {
    return count_status(count) + std::string(17, ' ') +
           "我们可以根据用户的需要，更改或增添条码库资料项目！";
}

std::string loading_status(int loaded) {
    return " 已载入 " + std::to_string(loaded) + " 个条码记录";
}

std::string found_status(int count) {
    return " 条码库中查询到 " + std::to_string(count) + " 个条码记录";
}

} // namespace database
