#include "platform/events.h"

#include <QCoreApplication>

namespace platform {

void process_pending_events() {
    QCoreApplication::processEvents();
}

void PendingEventsPump::operator()() {
    const auto now = std::chrono::steady_clock::now();
    if (last_full_pass_ && now - *last_full_pass_ < kFullPassInterval) {
        QCoreApplication::sendPostedEvents();
        return;
    }
    process_pending_events();
    last_full_pass_ = std::chrono::steady_clock::now();
}

} // namespace platform
