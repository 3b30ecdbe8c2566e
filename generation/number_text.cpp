/*
 * Reads the leading number by finding where the sign, digits and one fraction end, and handing
 * only that span to strtod, so exponents, hex forms and text after the number are never read.
 */
#include "generation/number_text.h"

#include <cstdlib>
#include <string>

namespace generation {

double leading_number(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return 0;
    const std::size_t start = i;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    auto skip_digits = [&] {
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
    };
    skip_digits();
    // Only one point is taken: "1.5.2" reads as 1.5.
    if (i < text.size() && text[i] == '.') {
        ++i;
        skip_digits();
    }
    const std::string number(text.substr(start, i - start));
    // A lone sign or point gives strtod no digits, and it returns 0.
    return std::strtod(number.c_str(), nullptr);
}

} // namespace generation
