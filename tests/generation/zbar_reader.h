#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// Every symbol zbar finds in a picture file, as "TYPE:data" ("EAN-13:6901234567892").
std::vector<std::string> read_symbols(const std::filesystem::path& picture);

} // namespace test_support
