#pragma once

#include <string>

namespace platform {

// Empty when the system has no default printer.
std::string default_printer_name();

} // namespace platform
