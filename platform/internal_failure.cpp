/*
 * Shows the error box for an internal failure, then runs a replaceable handler; the process exits
 * when the handler returns.
 */
#include "platform/internal_failure.h"

#include "platform/dialogs.h"

#include <cstdlib>

namespace platform {
namespace {
InternalFailureHandler& handler() {
    // The default handler exits with status 1; set_internal_failure_handler swaps in another and
    // returns the previous one.
    static InternalFailureHandler current = [](int, const std::string&) { std::exit(1); };
    return current;
}
} // namespace

InternalFailureHandler set_internal_failure_handler(InternalFailureHandler next) {
    std::swap(handler(), next);
    return next;
}

std::string internal_failure_text(int code, const std::string& message) {
    return "运行时出错!\r\n错误代码：" + std::to_string(code) + "\r\n错误信息：" + message;
}

void internal_failure(int code, const std::string& message) {
    dialogs().message_box(internal_failure_text(code, message), "Zorvik:", kError);
    handler()(code, message);
    std::exit(1);
}

} // namespace platform
