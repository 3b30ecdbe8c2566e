/*
 * Encodes and decodes the messages that pass between the report and its evaluator process,
 * including the byte layout of each kind of body. MessageReader gathers the bytes that arrive and
 * hands out each complete message as a view into its own buffer.
 */
#include "printing/formula_messages.h"

#include <cstdint>
#include <cstring>

namespace printing {
namespace {

// One kind byte plus four length bytes.
constexpr std::size_t kHeaderSize = 5;

// Only the low four bytes are written: a length of 300 (0x12C) goes out as 0x2C, 0x01, 0, 0.
void append_length(std::string& out, std::size_t length) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((length >> (8 * i)) & 0xff);
}

std::size_t read_length(const char* at) {
    std::size_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::size_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    return length;
}

// The first byte of a result's body; a failure is a value that is no number and has no text.
constexpr char kNumber = '1';
constexpr char kOther = '0';

} // namespace

std::string formula_number_name(int index) {
    // Not ASCII: formulas with other than ASCII outside their references are never prepared.
    return "\u03b6" + std::to_string(index);
}

void append_message(std::string& out, FormulaMessage kind, std::string_view body) {
    out += static_cast<char>(kind);
    append_length(out, body.size());
    out += body;
}

std::string prepare_body(std::string_view expression, int numbers) {
    std::string body;
    append_length(body, static_cast<std::size_t>(numbers));
    body += expression;
    return body;
}

PrepareRequest read_prepare_body(std::string_view body) {
    // A body shorter than the count gives zero numbers and an empty expression.
    if (body.size() < 4)
        return {};
    return {static_cast<int>(read_length(body.data())), body.substr(4)};
}

std::string call_body(const std::vector<double>& numbers) {
    // The doubles travel bit for bit in the host's own layout, so both ends must share it.
    std::string body(numbers.size() * sizeof(double), '\0');
    if (!numbers.empty())
        std::memcpy(body.data(), numbers.data(), body.size());
    return body;
}

void read_call_body(std::string_view body, std::vector<double>& numbers) {
    // A trailing partial double is dropped: a 20-byte body gives two numbers.
    numbers.resize(body.size() / sizeof(double));
    if (!numbers.empty())
        std::memcpy(numbers.data(), body.data(), numbers.size() * sizeof(double));
}

std::string result_body(const FormulaResult& result) {
    // The interrupted flag does not travel; the receiver only ever sees a number or a failure.
    return (result.number ? kNumber : kOther) + result.text;
}

FormulaResult result_of_body(std::string_view body) {
    // An empty body reads as a failure: no text, not a number.
    if (body.empty())
        return {};
    return {.text = std::string(body.substr(1)), .number = body[0] == kNumber};
}

std::string& MessageReader::buffer() {
    // Either branch moves or clears the consumed bytes, which is why bodies taken earlier stop
    // being valid once buffer() is called.
    if (taken_ == buffer_.size()) {
        buffer_.clear();
        taken_ = 0;
    } else if (taken_ > (1 << 20)) {
        buffer_.erase(0, taken_);
        taken_ = 0;
    }
    return buffer_;
}

bool MessageReader::next(FormulaMessage& kind, std::string_view& body) {
    // An incomplete header or body leaves taken_ unchanged, so the same message is tried again
    // after more bytes arrive.
    if (buffer_.size() - taken_ < kHeaderSize)
        return false;
    const char* header = buffer_.data() + taken_;
    const std::size_t length = read_length(header + 1);
    if (buffer_.size() - taken_ - kHeaderSize < length)
        return false;
    kind = static_cast<FormulaMessage>(header[0]);
    body = std::string_view(header + kHeaderSize, length);
    taken_ += kHeaderSize + length;
    return true;
}

} // namespace printing
