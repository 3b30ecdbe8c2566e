#include "database/gbk_collation.h"

#include "platform/gbk.h"

namespace database {
namespace {

int collate(void*, int a_size, const void* a, int b_size, const void* b) {
    return compare_gbk(
        std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(a_size)),
        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(b_size)));
}

} // namespace

int compare_gbk(std::string_view a, std::string_view b) {
    // std::string compares as unsigned bytes, which is the order of the code page.
    return platform::utf8_to_gbk(a).compare(platform::utf8_to_gbk(b));
}

bool register_gbk_collation(sqlite3* db) {
    return sqlite3_create_collation_v2(db, kGbkCollation, SQLITE_UTF8, nullptr, collate, nullptr) ==
           SQLITE_OK;
}

} // namespace database
