#include "symbols/check_digit.h"

#include "symbols/symbol_type.h"

namespace symbols {
namespace {

constexpr std::size_t kWeightedPositions = 12;

char digit_at(std::string_view text, std::size_t index) {
    return index < text.size() ? text[index] : '0';
}

} // namespace

int compute_mod10_check_digit(std::string_view text) {
    int sum = 0;
    for (std::size_t i = 0; i < kWeightedPositions && i < text.size(); ++i) {
        const char c = text[i];
        const int value = (c >= '0' && c <= '9') ? c - '0' : 0;
        sum += (i % 2 == 0) ? value : 3 * value;
    }
    const int r = sum % 10;
    return r == 0 ? 0 : 10 - r;
}

std::string expand_upce_to_upca(std::string_view d) {
    const char d1 = digit_at(d, 0), d2 = digit_at(d, 1), d3 = digit_at(d, 2), d4 = digit_at(d, 3),
               d5 = digit_at(d, 4), d6 = digit_at(d, 5);
    std::string upca{'0', d1, d2};
    switch (d6) {
    case '0':
    case '1':
    case '2':
        upca += {d6, '0', '0', '0', '0', d3, d4, d5};
        break;
    case '3':
        upca += {d3, '0', '0', '0', '0', '0', d4, d5};
        break;
    case '4':
        upca += {d3, d4, '0', '0', '0', '0', '0', d5};
        break;
    default:
        upca += {d3, d4, d5, '0', '0', '0', '0', d6};
        break;
    }
    return upca;
}

int compute_check_digit_for_type(int type, std::string_view data_digits) {
    switch (type) {
    case symbols::kEan13:
        return compute_mod10_check_digit(data_digits);
    case symbols::kEan8:
        return compute_mod10_check_digit("00000" + std::string(data_digits));
    case symbols::kUpcA:
        return compute_mod10_check_digit("0" + std::string(data_digits));
    case symbols::kUpcE:
        return compute_mod10_check_digit("0" + expand_upce_to_upca(data_digits));
    default:
        return -1;
    }
}

bool validate_code_for_type(std::string_view code, std::string_view type_name) {
    const auto type = symbols::symbol_type_from_name(type_name);
    if (!type)
        return true;
    if (code.size() != static_cast<std::size_t>(symbols::kSymbolTypes[*type].full_length))
        return false;
    const int check = compute_check_digit_for_type(*type, code.substr(0, code.size() - 1));
    return code.back() == static_cast<char>('0' + check);
}

} // namespace symbols
