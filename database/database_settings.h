#pragma once

#include "database/record_file.h"

#include <filesystem>
#include <string>

// The barcode database's passwords and default texts, and the memory its pages may take. The
// passwords protect stored data: they are never logged or shown.

namespace database {

struct DatabaseSettings {
    std::string database_password = "tsurbo";
    std::string admin_file_password = "qk847wmtp";
    std::string default_login_password = "530274";
    std::string default_query_password = "192735";
    std::string report_page_header = "Tolvane科技有限公司";
    int page_cache_mib = kDefaultPageCacheMib;
};

// "database.ini" in the program folder: lines "name=value" (UTF-8) for any of the settings
// above; lines starting with "#", unknown names and a page cache that is no whole number from
// 1 to kLargestPageCacheMib are ignored.
std::filesystem::path settings_file(const std::filesystem::path& program_folder);

// The defaults, overridden by the settings file when it is there.
DatabaseSettings load_database_settings(const std::filesystem::path& program_folder);

} // namespace database
