#pragma once

#include <sqlcipher/sqlite3.h>

#include <string_view>

// Text order of the system: the order of the texts' GBK bytes.

namespace database {

inline constexpr const char* kGbkCollation = "GBK";

// Negative, zero or positive as `a` sorts before, with or after `b`.
int compare_gbk(std::string_view a, std::string_view b);
// Makes the collation "GBK" known to the connection.
bool register_gbk_collation(sqlite3* db);

} // namespace database
