#pragma once

#include "platform/workbook/workbook.h"

#include <string>

namespace workbook {

// The "Workbook" stream of an Excel 97-2003 file holding the workbook: code page 1200, the
// default font "宋体" 12 pt, one worksheet per sheet, texts as shared strings. Sheets must fit
// kMaxRows and kMaxColumns and texts kMaxTextLength (the caller checks).
std::string biff8_workbook_stream(const Workbook& book);

// Cell format indexes of the written stream.
constexpr int kGeneralXf = 15;
constexpr int kTextXf = 16;
constexpr int kDateXf = 17;

} // namespace workbook
