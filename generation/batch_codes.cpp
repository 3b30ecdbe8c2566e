/*
 * Produces runs of codes by stepping the serial digits at the end of a code and appending each
 * code's check digit, and shuffles finished runs. generate_code_run drives each step through
 * next_data_digits. Each step goes through increment_serial_part or decrement_serial_part, which
 * both rewrite only the last n digits.
 */
#include "generation/batch_codes.h"

#include "common/number_text.h"
#include "symbols/check_digit.h"
#include "symbols/upce_form.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

namespace generation {
namespace {

long long serial_value(std::string_view code, int n) {
    // The serial is the numeric value of the last n characters, so leading zeros drop out: "00099"
    // reads as 99.
    return static_cast<long long>(common::leading_number(code.substr(code.size() - n)));
}

std::string with_serial(std::string_view code, int n, long long value) {
    // Prefixing five zeros keeps leading zeros when the value is cut back to n characters. For n =
    // 5, 100 becomes "00000100" and then "00100". This needs n of at most 5 plus the value's digit
    // count.
    const std::string padded = "00000" + std::to_string(value);
    return std::string(code.substr(0, code.size() - n)) + padded.substr(padded.size() - n);
}

std::optional<std::string> next_data_digits(BatchMode mode, std::string_view digits, int n) {
    if (mode == BatchMode::kIncreasing)
        return increment_serial_part(digits, n);
    return decrement_serial_part(digits, n);
}

// The serial part of a UPC-E code holds the digit that decides its expansion, so a step can
// give a non-standard code or one of another manufacturer number.
bool stays_in_run(const BatchRequest& request, std::string_view digits) {
    // Codes of any type other than UPC-E always stay in the run.
    return request.type != symbols::kUpcE ||
           (symbols::is_standard_upce(digits) &&
            symbols::upce_manufacturer_number(digits) ==
                symbols::upce_manufacturer_number(request.start_digits));
}

} // namespace

std::optional<std::string> increment_serial_part(std::string_view code, int n) {
    const long long next = serial_value(code, n) + 1;
    // A value that outgrows n digits means the serial was all nines: for n = 5, 99999 + 1 =
    // 100000, which has 6 digits.
    if (std::to_string(next).size() > static_cast<std::size_t>(n))
        return std::nullopt;
    return with_serial(code, n, next);
}

std::optional<std::string> decrement_serial_part(std::string_view code, int n) {
    const long long value = serial_value(code, n);
    if (value < 1 - common::kNumberTolerance)
        return std::nullopt;
    return with_serial(code, n, value - 1);
}

RunEnd generate_code_run(const BatchRequest& request, std::vector<std::string>& codes,
                         const std::function<void()>& before_each_code) {
    const int width = kSerialWidths[request.type];
    std::string digits = request.start_digits;
    // The limit check runs before the callback and before the code is stored, so a code outside
    // the run is never announced or added. A count of 0 or less skips the loop and reports
    // kCountReached.
    for (long long i = 1; i <= request.count; ++i) {
        if (!stays_in_run(request, digits))
            return RunEnd::kSerialLimit;
        before_each_code();
        codes.push_back(
            digits + std::to_string(symbols::compute_check_digit_for_type(request.type, digits)));
        // No step is taken after the last code, so a run ending exactly at the limit still reports
        // kCountReached. Starting at serial 99998, a count of 2 reaches the count; a count of 3
        // stops at kSerialLimit after 2 codes.
        if (request.mode == BatchMode::kCopy || i == request.count)
            continue;
        std::optional<std::string> next = next_data_digits(request.mode, digits, width);
        if (!next)
            return RunEnd::kSerialLimit;
        digits = std::move(*next);
    }
    return RunEnd::kCountReached;
}

UniformDraw seeded_uniform_draw(std::uint64_t seed) {
    // The engine sits behind a shared_ptr, so every copy of the returned function draws from one
    // sequence, and the const call operator can still advance it.
    auto engine = std::make_shared<std::mt19937_64>(seed);
    return [engine](std::size_t upper) {
        return std::uniform_int_distribution<std::size_t>(1, upper)(*engine);
    };
}

// Moves positions rather than the texts, so that long runs shuffle quickly.
void shuffle_generated_codes(std::vector<std::string>& codes, const UniformDraw& draw) {
    const std::size_t size = codes.size();
    if (size < 3)
        return;
    std::vector<std::uint32_t> order(size);
    std::iota(order.begin(), order.end(), 0u);
    // A run of 6 codes gets 2 rounds, and runs of fewer than 3 codes are left as they are.
    for (std::size_t round = 0; round < size / 3; ++round) {
        // 0-based: the code at `from` leaves, and lands at `to` of the list without it.
        const auto from = static_cast<std::ptrdiff_t>(draw(size) - 1);
        // to ranges over 0 to size - 2, the positions of the list without the moved code, so the
        // moved code never lands last.
        const auto to = static_cast<std::ptrdiff_t>(draw(size - 1) - 1);
        const auto first = order.begin();
        const std::uint32_t moved = first[from];
        // Removing at from and inserting at to shifts the codes between them by one place. With
        // from = 1 and to = 3, [0,1,2,3,4,5] becomes [0,2,3,1,4,5].
        if (from < to)
            std::copy(first + from + 1, first + to + 1, first + from);
        else
            std::copy_backward(first + to, first + from, first + from + 1);
        first[to] = moved;
    }
    std::vector<std::string> shuffled;
    shuffled.reserve(size);
    // The strings move into their new order once, after all the rounds.
    for (const std::uint32_t position : order)
        shuffled.push_back(std::move(codes[position]));
    codes.swap(shuffled);
}

} // namespace generation
