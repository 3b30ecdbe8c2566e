#pragma once

#include <string>
#include <string_view>
#include <vector>

// The gate before the label print window: every code sent to it is a standard code of the
// barcode type (all digits, the type's length, the right check digit), so no label carries a
// code that no reader scans. A refusal is shown to the user, and nothing may open.

namespace printing {

inline constexpr const char* kNotPrintableCodeText = "此号码不是标准商品条形码，无法打印预览！";

// One code: true when it prints, else the refusal box.
bool code_prints_or_tell(std::string_view code, std::string_view type_name);

// The codes queued for a run of labels: true when every one prints, else a box that counts
// the failing codes and names the first of them.
bool queued_codes_print_or_tell(const std::vector<std::string>& codes, std::string_view type_name);

} // namespace printing
