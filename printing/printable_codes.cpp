/*
 * Gates codes before the label print window by checking them with validate_code_for_type and
 * showing an error box on refusal. The queued check collects every failing code first, so a single
 * box counts them.
 */
#include "printing/printable_codes.h"

#include "platform/dialogs.h"
#include "symbols/check_digit.h"

namespace printing {
namespace {

// A refusal box stays readable for any length of run.
constexpr std::size_t kNamedCodes = 10;

void refuse(const std::string& text) {
    platform::dialogs().message_box(text, "Zorvik:", platform::kError);
}

std::string shown_code(const std::string& code) {
    // An empty code is shown as a placeholder, so its line is not blank.
    return code.empty() ? "（空）" : code;
}

} // namespace

bool code_prints_or_tell(std::string_view code, std::string_view type_name) {
    if (symbols::validate_code_for_type(code, type_name))
        return true;
    refuse(kNotPrintableCodeText);
    return false;
}

bool queued_codes_print_or_tell(const std::vector<std::string>& codes, std::string_view type_name) {
    // Holds pointers into codes, so they are valid only for this call.
    std::vector<const std::string*> failing;
    for (const std::string& code : codes)
        if (!symbols::validate_code_for_type(code, type_name))
            failing.push_back(&code);
    if (failing.empty())
        return true;
    std::string text = std::to_string(failing.size()) + " 个条码不是标准商品条形码，无法打印预览！";
    // For example, 12 failing codes give the count 12 and the first 10 codes, then an ellipsis
    // line.
    for (std::size_t i = 0; i < failing.size() && i < kNamedCodes; ++i)
        text += "\r\n" + shown_code(*failing[i]);
    if (failing.size() > kNamedCodes)
        text += "\r\n……";
    refuse(text);
    return false;
}

} // namespace printing
