/*
 * Runs one pass of the Qt event loop, with or without user input, and spaces out those full
 * passes.
 */
#include "platform/events.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace platform {

void process_pending_events(UserInput input) {
    QCoreApplication::processEvents(
        input == UserInput::kHeldBack ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
}

void PendingEventsPump::operator()() {
    const auto now = std::chrono::steady_clock::now();
    if (last_full_pass_ && now - *last_full_pass_ < kFullPassInterval) {
        QCoreApplication::sendPostedEvents();
        return;
    }
    process_pending_events(input_);
    // The time is taken after the pass, so the interval counts from its end.
    last_full_pass_ = std::chrono::steady_clock::now();
}

} // namespace platform
