#pragma once

#include "platform/automation/object.h"

// "Excel.Application" over our workbook model: Visible, Workbooks (Add, Open, Close, Count,
// Item), Workbook (Activate, Sheets, Save, Close), Sheets (Item, Count, Add), Worksheet
// (Activate, Name, Range) and Range (NumberFormatLocal, Value), and Quit.

namespace automation {

ObjectRef make_excel_application();

} // namespace automation
