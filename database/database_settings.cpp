/*
 * Reads database.ini line by line into settings that start from the defaults. Five text settings
 * are set through a table of member pointers, and the page cache is parsed on its own. A missing
 * file leaves the loop unrun and gives the defaults.
 */
#include "database/database_settings.h"

#include <charconv>
#include <fstream>
#include <map>

namespace database {
namespace {

int page_cache_or(const std::string& text, int fallback) {
    int mebibytes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mebibytes);
    // Only a whole decimal with nothing after it counts. "64" gives 64; "64MB", "" or a value
    // outside 1 to kLargestPageCacheMib gives the fallback.
    const bool whole = error == std::errc() && end == text.data() + text.size();
    return whole && mebibytes >= 1 && mebibytes <= kLargestPageCacheMib ? mebibytes : fallback;
}

} // namespace

std::filesystem::path settings_file(const std::filesystem::path& program_folder) {
    return program_folder / "database.ini";
}

DatabaseSettings load_database_settings(const std::filesystem::path& program_folder) {
    DatabaseSettings settings;
    const std::map<std::string, std::string DatabaseSettings::*> names{
        {"database_password", &DatabaseSettings::database_password},
        {"admin_file_password", &DatabaseSettings::admin_file_password},
        {"default_login_password", &DatabaseSettings::default_login_password},
        {"default_query_password", &DatabaseSettings::default_query_password},
        {"report_page_header", &DatabaseSettings::report_page_header},
    };
    std::ifstream in(settings_file(program_folder), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Removing a trailing CR lets files saved with CRLF line endings give the same values.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        // The split is at the first "=", so a value may itself hold "=" signs. The name is not
        // trimmed, so "name = value" matches nothing, and a later line with the same name
        // overrides an earlier one.
        const std::string name = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (const auto setting = names.find(name); setting != names.end())
            settings.*(setting->second) = value;
        else if (name == "page_cache_mib")
            settings.page_cache_mib = page_cache_or(value, settings.page_cache_mib);
    }
    return settings;
}

} // namespace database
