#include "platform/events.h"

#include <QCoreApplication>

namespace platform {

void process_pending_events() {
    QCoreApplication::processEvents();
}

void PacedEvents::process() {
    if (since_processed_.isValid() && since_processed_.nsecsElapsed() < kNanoseconds)
        return;
    process_pending_events();
    since_processed_.start();
}

} // namespace platform
