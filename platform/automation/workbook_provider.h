#pragma once

#include "platform/automation/provider.h"

namespace automation {

// The workbook provider for the Jet 4.0 "Excel 8.0" connection strings, on our BIFF8 reader
// and writer. Null for any other string.
std::unique_ptr<Provider> open_workbook_provider(const std::string& connection_string);

} // namespace automation
