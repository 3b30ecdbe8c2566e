#include "platform/program_end.h"

#include <QCoreApplication>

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
