#pragma once

namespace generation {

// The refusal of a code that has the type's digits but is no standard code of the type (six
// UPC-E digits with no standard UPC-A expansion), where it is entered.
inline constexpr const char* kNonStandardCodeText = "此号码不是标准商品条形码，请核对！";

} // namespace generation
