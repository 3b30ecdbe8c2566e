#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Connection strings: "key=value;" pairs whose values may be quoted with ' or " (a doubled
// quote inside stands for one) or, for ODBC drivers, enclosed in braces.

namespace automation {

class ConnectionString {
public:
    // Keys keep their order; a value's quotes are removed.
    explicit ConnectionString(const std::string& text);

    // The value of a key (compared without regard to case and surrounding blanks).
    std::optional<std::string> value(const std::string& key) const;
    std::string value_or_empty(const std::string& key) const { return value(key).value_or(""); }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

// A value as it must be written into a connection string: unchanged when it holds no ";",
// no quote, no brace, no "=" and no leading or trailing blank, otherwise quoted so that it
// reads back whole.
std::string quoted_connection_value(const std::string& value);

} // namespace automation
