/*
 * Ends the program through two replaceable handlers kept in function-local statics. The deferred
 * handler by default asks Qt's event loop to exit. The immediate handler by default flushes stdio
 * and exits without any cleanup.
 */
#include "platform/program_end.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {
std::function<void(int)>& handler() {
    static std::function<void(int)> current = [](int code) { QCoreApplication::exit(code); };
    return current;
}
} // namespace

void end_program(int exit_code) {
    handler()(exit_code);
}

std::function<void(int)> set_program_end_handler(std::function<void(int)> next) {
    std::swap(handler(), next);
    return next;
}

} // namespace platform

namespace platform {
namespace {
std::function<void(int)>& immediate_handler() {
    static std::function<void(int)> current = [](int code) {
        std::fflush(nullptr);
        std::_Exit(code);
    };
    return current;
}
} // namespace

void end_program_now(int exit_code) {
    immediate_handler()(exit_code);
    // Reached only when a replacing handler returns, so this function still never returns.
    std::abort();
}

std::function<void(int)> set_immediate_end_handler(std::function<void(int)> next) {
    std::swap(immediate_handler(), next);
    return next;
}

} // namespace platform
