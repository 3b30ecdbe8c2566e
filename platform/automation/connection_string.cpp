/*
 * Splits a connection string, left to right, into an ordered list of key/value pairs, and gives
 * the quoted form of a value for writing one back. The constructor finds each "=" and trims the
 * key. It then reads either a quoted value through `quoted_value` or an unquoted one that runs to
 * the next ";" outside braces. `value` returns the first pair whose key matches by `same_name`, so
 * a repeated key yields its earliest value.
 */
#include "platform/automation/connection_string.h"

#include "platform/automation/object.h"

namespace automation {
namespace {

std::string trimmed(const std::string& text) {
    // Only spaces are trimmed; tabs and other blanks stay part of the key or value.
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return "";
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Reads a quoted value starting at its opening quote; `at` moves past the closing quote.
std::string quoted_value(const std::string& text, std::size_t& at) {
    const char quote = text[at++];
    std::string value;
    while (at < text.size()) {
        if (text[at] == quote) {
            // A doubled quote stands for one: 'it''s' reads as it's.
            if (at + 1 < text.size() && text[at + 1] == quote) {
                value += quote;
                at += 2;
                continue;
            }
            ++at;
            break;
        }
        value += text[at++];
    }
    return value;
}

} // namespace

ConnectionString::ConnectionString(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t equals = text.find('=', at);
        // Text after the last "=" that has no "=" of its own, such as a trailing "abc", is
        // dropped.
        if (equals == std::string::npos)
            break;
        std::string key = trimmed(text.substr(at, equals - at));
        at = equals + 1;
        while (at < text.size() && text[at] == ' ')
            ++at;
        std::string value;
        if (at < text.size() && (text[at] == '\'' || text[at] == '"')) {
            value = quoted_value(text, at);
            // Anything between the closing quote and the next ";" is skipped. With no ";" left,
            // `at` becomes npos and the loop stops just after the pair is stored.
            at = text.find(';', at);
        } else {
            std::size_t end = at;
            // An ODBC value in braces may hold ";".
            for (int depth = 0; end < text.size() && (depth > 0 || text[end] != ';'); ++end)
                depth += text[end] == '{' ? 1 : text[end] == '}' ? -1 : 0;
            value = trimmed(text.substr(at, end - at));
            at = end;
        }
        pairs_.emplace_back(std::move(key), std::move(value));
        if (at == std::string::npos)
            break;
        ++at;
    }
}

std::optional<std::string> ConnectionString::value(const std::string& key) const {
    for (const auto& [k, v] : pairs_)
        if (same_name(k, key))
            return v;
    return std::nullopt;
}

std::string quoted_connection_value(const std::string& value) {
    // Braces would open an ODBC value and "=" may end a key: both are quoted as well.
    const bool plain = value.find_first_of(";'\"{}=") == std::string::npos &&
                       (value.empty() || (value.front() != ' ' && value.back() != ' '));
    if (plain)
        return value;
    // The quote used is '"' unless the value already holds a '"'; then it is ', and each ' inside
    // is doubled. Example: a"b'c is written as 'a"b''c'.
    const char quote = value.find('"') == std::string::npos ? '"' : '\'';
    std::string out(1, quote);
    for (char c : value) {
        out += c;
        if (c == quote)
            out += c;
    }
    return out + quote;
}

} // namespace automation
