#include "database/database_settings.h"

#include <fstream>
#include <map>

namespace database {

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
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        const auto setting = names.find(line.substr(0, equals));
        if (setting != names.end())
            settings.*(setting->second) = line.substr(equals + 1);
    }
    return settings;
}

} // namespace database
