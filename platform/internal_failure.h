#pragma once

#include <functional>
#include <stdexcept>
#include <string>

// An internal consistency failure (an index out of range, a stored field of the wrong type)
// shows the run-time error box and ends the program.

namespace platform {

// What a test handler throws so that a failure can be observed without the process dying.
struct InternalFailure : std::runtime_error {
    InternalFailure(int code, const std::string& message)
        : std::runtime_error(message), code(code) {}
    int code;
};

// The handler runs after the box was shown; the default one ends the process.
using InternalFailureHandler = std::function<void(int code, const std::string& message)>;
InternalFailureHandler set_internal_failure_handler(InternalFailureHandler handler);

// Error codes of the failures the programs detect.
enum InternalFailureCode : int {
    kIndexOutOfRange = 9,
    kFieldTypeMismatch = 13,
    kMissingControl = 91,
};

[[noreturn]] void internal_failure(int code, const std::string& message);

// The box text: "运行时出错!" with the code and message lines.
std::string internal_failure_text(int code, const std::string& message);

} // namespace platform
