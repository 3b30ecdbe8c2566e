#pragma once

#include "platform/workbook/workbook.h"

#include <optional>
#include <string>
#include <string_view>

namespace workbook {

// Reads the worksheets of a BIFF8 "Workbook" stream: shared and inline texts, numbers (RK,
// MULRK, NUMBER), logic values, cached formula results and blanks with their number formats;
// other records are skipped. Every offset and length is checked against the stream: a stream
// that is not BIFF8 or is damaged gives no workbook and a reason in `error`.
std::optional<Workbook> read_biff8_workbook(std::string_view stream, std::string& error);

} // namespace workbook
