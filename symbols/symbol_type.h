#pragma once

#include <array>
#include <optional>
#include <string_view>

// The barcode types, with the same index in every window, record and renderer.

namespace symbols {

enum SymbolType : int { kEan13 = 0, kEan8 = 1, kUpcA = 2, kUpcE = 3 };

struct SymbolTypeInfo {
    std::string_view name;
    int data_digits;
    int full_length;
};

inline constexpr std::array<SymbolTypeInfo, 4> kSymbolTypes{{
    {"EAN-13", 12, 13},
    {"EAN-8", 7, 8},
    {"UPC-A", 11, 12},
    {"UPC-E", 6, 7},
}};

inline constexpr bool is_symbol_type(int type) {
    return type >= kEan13 && type <= kUpcE;
}

// Exact, byte-for-byte comparison with the four type names.
inline std::optional<SymbolType> symbol_type_from_name(std::string_view name) {
    for (int t = kEan13; t <= kUpcE; ++t)
        if (kSymbolTypes[t].name == name)
            return static_cast<SymbolType>(t);
    return std::nullopt;
}

// The type whose full code (check digit included) has this length.
inline std::optional<SymbolType> symbol_type_from_full_length(std::size_t length) {
    for (int t = kEan13; t <= kUpcE; ++t)
        if (static_cast<std::size_t>(kSymbolTypes[t].full_length) == length)
            return static_cast<SymbolType>(t);
    return std::nullopt;
}

} // namespace symbols
