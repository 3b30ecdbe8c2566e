#pragma once

#include <functional>

namespace platform {

// Ends the program with an exit code once control returns to the message loop.
void end_program(int exit_code);
// Tests observe the end instead; returns the previous handler.
std::function<void(int)> set_program_end_handler(std::function<void(int)> handler);

// Ends the program at once: no further event, destructor or exit handler runs.
[[noreturn]] void end_program_now(int exit_code);
// Tests observe the immediate end instead; a handler must not return (tests throw).
std::function<void(int)> set_immediate_end_handler(std::function<void(int)> handler);

} // namespace platform
