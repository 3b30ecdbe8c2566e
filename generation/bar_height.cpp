/*
 * Converts bar heights between hundredths of a millimetre and the text the user types, refusing
 * typed heights outside 8 to 50 mm, with the limits widened by common::kNumberTolerance.
 */
#include "generation/bar_height.h"

#include "common/number_text.h"

namespace generation {
namespace {
constexpr double kLowestMillimetres = 8;
constexpr double kHighestMillimetres = 50;
} // namespace

std::string bar_height_text(int hundredths) {
    // 4570 gives "45" and a fraction of 70, written as ".7". 4505 gives "45.05".
    std::string text = std::to_string(hundredths / 100);
    const int fraction = hundredths % 100;
    if (fraction == 0)
        return text;
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0)
        text += static_cast<char>('0' + fraction % 10);
    return text;
}

std::optional<int> bar_height_from_text(std::string_view millimetres) {
    const double h = common::leading_number(millimetres);
    if (h < kLowestMillimetres - common::kNumberTolerance ||
        h > kHighestMillimetres + common::kNumberTolerance)
        return std::nullopt;
    // The cast truncates: 45.678 becomes 4567.
    return static_cast<int>(h * 100);
}

} // namespace generation
